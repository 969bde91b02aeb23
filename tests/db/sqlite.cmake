halvo_test(db_sqlite_test LABEL db SOURCES SQLiteWrapperTest.cpp DEPS test_support db)
