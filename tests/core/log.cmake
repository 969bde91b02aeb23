halvo_test(core_log_test LABEL core SOURCES LogTest.cpp RedactTest.cpp DEPS test_support core)
