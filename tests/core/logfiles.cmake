halvo_test(core_logfiles_test LABEL core SOURCES LogFilesTest.cpp DEPS test_support core Poco::Zip Poco::Foundation)
