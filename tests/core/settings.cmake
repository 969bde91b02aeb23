halvo_test(core_settings_test LABEL core SOURCES SettingsTest.cpp DEPS core spdlog::spdlog)
