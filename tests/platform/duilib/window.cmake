halvo_test(duilib_window_test LABEL platform.duilib
    SOURCES WindowTest.cpp InputTest.cpp MenuTrayTest.cpp
    DEPS duilib duilib_testing win32_testing)
