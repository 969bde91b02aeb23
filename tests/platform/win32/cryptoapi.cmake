halvo_test(win32_cryptoapi_test LABEL platform.win32 SOURCES CryptoApiTest.cpp DEPS win32)
