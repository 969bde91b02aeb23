halvo_test(net_login_data_test LABEL net SOURCES LoginDataTest.cpp
    DEPS net win32_testing test_support halvo::cryptopp spdlog::spdlog)
