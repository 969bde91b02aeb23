halvo_test(core_language_test LABEL core SOURCES LanguageTest.cpp DEPS core win32_testing)
