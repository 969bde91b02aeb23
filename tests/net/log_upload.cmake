halvo_test(net_log_upload_test LABEL net SOURCES LogUploadTest.cpp DEPS net test_support win32_testing)
