halvo_test(net_data_points_test LABEL net SOURCES DataPointUploadTest.cpp DEPS net test_support win32_testing)
