halvo_test(net_test_service_test LABEL net SOURCES TestServiceTest.cpp DEPS test_support)
