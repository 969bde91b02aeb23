halvo_test(meetingsdk_engine_test LABEL platform.meetingsdk
    SOURCES EngineTest.cpp
    DEPS test_support meetingsdk meetingsdk_testing win32 win32_testing sqlite3mc)
