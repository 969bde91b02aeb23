halvo_test(duilib_skin_test LABEL platform.duilib
    SOURCES SkinArchiveTest.cpp DialogBuilderTest.cpp
    DEPS test_support duilib)
