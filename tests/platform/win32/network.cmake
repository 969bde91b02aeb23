halvo_test(win32_network_test LABEL platform.win32 SOURCES NetworkTest.cpp DEPS test_support win32 win32_testing)
