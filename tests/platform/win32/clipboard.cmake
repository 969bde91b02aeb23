halvo_test(win32_clipboard_test LABEL platform.win32 SOURCES ClipboardTest.cpp DEPS win32 win32_testing)
