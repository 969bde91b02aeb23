halvo_test(core_system_test LABEL core SOURCES SystemHelpersTest.cpp DEPS test_support core win32_testing)
