halvo_test(core_settings_test LABEL core SOURCES SettingsTest.cpp DEPS test_support core spdlog::spdlog)
