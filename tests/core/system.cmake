halvo_test(core_system_test LABEL core SOURCES SystemHelpersTest.cpp DEPS core win32_testing)
