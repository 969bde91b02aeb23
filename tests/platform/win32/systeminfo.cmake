halvo_test(win32_systeminfo_test LABEL platform.win32 SOURCES SystemInfoTest.cpp DEPS test_support win32 win32_testing)
