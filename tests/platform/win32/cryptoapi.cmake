halvo_test(win32_cryptoapi_test LABEL platform.win32 SOURCES CryptoApiTest.cpp DEPS test_support win32)
