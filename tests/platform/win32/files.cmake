halvo_test(win32_file_handle_test LABEL platform.win32 SOURCES FileHandleTest.cpp DEPS test_support win32)
