halvo_test(win32_regular_file_test LABEL platform.win32 SOURCES RegularFileTest.cpp DEPS test_support win32)
