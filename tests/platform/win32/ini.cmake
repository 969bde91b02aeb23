halvo_test(win32_ini_test LABEL platform.win32 SOURCES IniTest.cpp DEPS test_support win32 spdlog::spdlog)
