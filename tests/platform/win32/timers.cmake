halvo_test(win32_timers_test LABEL platform.win32
    SOURCES TimerTest.cpp TestWindow.cpp
    DEPS win32 win32_testing)
