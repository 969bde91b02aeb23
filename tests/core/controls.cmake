halvo_test(core_controls_test LABEL core SOURCES ControlHelpersTest.cpp DEPS core duilib win32_testing)
