halvo_test(win32_screen_test LABEL platform.win32
    SOURCES ScreenTest.cpp TestWindow.cpp
    DEPS win32 win32_testing)
