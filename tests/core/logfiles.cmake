halvo_test(core_logfiles_test LABEL core SOURCES LogFilesTest.cpp DEPS core Poco::Zip Poco::Foundation)
