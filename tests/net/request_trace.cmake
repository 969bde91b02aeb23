halvo_test(net_request_trace_test LABEL net SOURCES RequestTraceTest.cpp DEPS net test_support win32_testing)
