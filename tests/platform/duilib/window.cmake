halvo_test(duilib_window_test LABEL platform.duilib
    SOURCES WindowTest.cpp InputTest.cpp MenuTrayTest.cpp
    DEPS test_support duilib duilib_testing win32_testing)
