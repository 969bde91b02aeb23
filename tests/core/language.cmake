halvo_test(core_language_test LABEL core SOURCES LanguageTest.cpp DEPS test_support core win32_testing spdlog::spdlog)
