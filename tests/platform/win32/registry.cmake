halvo_test(win32_registry_test LABEL platform.win32 SOURCES RegistryTest.cpp DEPS test_support win32 win32_testing)
