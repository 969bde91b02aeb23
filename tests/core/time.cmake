halvo_test(core_time_test LABEL core SOURCES TimeHelpersTest.cpp DEPS core test_support)
