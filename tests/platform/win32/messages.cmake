halvo_test(win32_messages_test LABEL platform.win32
    SOURCES MessageTest.cpp TestWindow.cpp
    DEPS win32 win32_testing)
