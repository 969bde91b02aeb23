halvo_test(net_service_config_test LABEL net SOURCES ServiceConfigTest.cpp DEPS net test_support win32_testing)
