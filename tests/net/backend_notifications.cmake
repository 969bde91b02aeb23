halvo_test(net_backend_notifications_test LABEL net SOURCES BackendNotificationsTest.cpp
    DEPS net test_support win32_testing)
