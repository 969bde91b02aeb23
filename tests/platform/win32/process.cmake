halvo_test(win32_process_test LABEL platform.win32 SOURCES ProcessTest.cpp DEPS test_support win32 win32_testing)
