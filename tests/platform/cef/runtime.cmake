halvo_test(cef_runtime_test LABEL platform.cef
    SOURCES RuntimeTest.cpp PagesTest.cpp ScriptTest.cpp DownloadTest.cpp
    DEPS cef cef_testing test_support win32_testing Poco::NetSSL)
