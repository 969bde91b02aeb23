halvo_bench(db_chat_insert_bench SOURCES ChatInsertBench.cpp DEPS test_support db sqlite3mc spdlog::spdlog)
