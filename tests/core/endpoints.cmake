halvo_test(core_endpoints_test LABEL core SOURCES EndpointsTest.cpp DEPS test_support core)
