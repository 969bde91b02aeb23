halvo_test(win32_folders_test LABEL platform.win32 SOURCES FoldersTest.cpp DEPS test_support win32)
