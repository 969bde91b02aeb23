halvo_bench(db_chat_insert_bench SOURCES ChatInsertBench.cpp DEPS db sqlite3mc spdlog::spdlog)
