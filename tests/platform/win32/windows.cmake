halvo_test(win32_windows_test LABEL platform.win32
    SOURCES WindowTest.cpp TestWindow.cpp
    DEPS win32 win32_testing)
