halvo_test(core_crypto_test LABEL core SOURCES CryptoTest.cpp Md5Test.cpp DEPS test_support core halvo::cryptopp spdlog::spdlog)
