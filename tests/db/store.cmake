halvo_test(db_store_test LABEL db
    SOURCES SchemaTest.cpp DownloadsTest.cpp ChatTest.cpp UsageTest.cpp ProtectedRowsTest.cpp ConcurrencyTest.cpp
    DEPS test_support db spdlog::spdlog)
