halvo_test(net_http_request_test LABEL net
    SOURCES HttpRequestTest.cpp HttpsAndProxyTest.cpp ReplyBodyCapTest.cpp
    DEPS net test_support)
