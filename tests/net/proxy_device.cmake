halvo_test(net_proxy_device_test LABEL net SOURCES ProxyAndDeviceInfoTest.cpp DEPS net test_support win32_testing)
