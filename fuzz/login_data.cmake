# Login replies and stored local-user texts through the login-data parsers.
halvo_fuzz(fuzz_login_data SOURCES LoginDataFuzzer.cpp DEPS net spdlog::spdlog
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/fuzz_login_data)
