# Every library the build links against, found once. All come from Debian's
# packages, except SQLite3 Multiple Ciphers, which scripts/setup fetches into
# .cache/ and which is compiled here as a static library.
include_guard(GLOBAL)

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(Poco REQUIRED COMPONENTS Foundation Net NetSSL Crypto Util Zip JSON)
find_package(OpenSSL REQUIRED)
find_package(jsoncpp REQUIRED)
find_package(tinyxml2 REQUIRED)
find_package(spdlog REQUIRED)

find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)
pkg_check_modules(SPEEXDSP REQUIRED IMPORTED_TARGET speexdsp)
pkg_check_modules(DUKTAPE REQUIRED IMPORTED_TARGET duktape)
# libzip through pkg-config: its CMake package insists on the command-line tools.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
if(HALVO_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
if(HALVO_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()

add_library(halvo::cryptopp ALIAS PkgConfig::CRYPTOPP)
add_library(halvo::speexdsp ALIAS PkgConfig::SPEEXDSP)
add_library(halvo::duktape ALIAS PkgConfig::DUKTAPE)
add_library(halvo::libzip ALIAS PkgConfig::LIBZIP)
if(TARGET JsonCpp::JsonCpp)
    add_library(halvo::jsoncpp ALIAS JsonCpp::JsonCpp)
else()
    add_library(halvo::jsoncpp ALIAS jsoncpp_lib)
endif()

# SQLite3 Multiple Ciphers: the codec's default cipher (ChaCha20) is left as it is.
set(HALVO_SQLITE_DIR ${PROJECT_SOURCE_DIR}/.cache/sqlite3mc-12.4.1)
if(NOT EXISTS ${HALVO_SQLITE_DIR}/sqlite3.c)
    message(FATAL_ERROR "SQLite3 Multiple Ciphers is missing from ${HALVO_SQLITE_DIR}: run scripts/setup first")
endif()
add_library(sqlite3mc STATIC ${HALVO_SQLITE_DIR}/sqlite3.c)
target_include_directories(sqlite3mc SYSTEM PUBLIC ${HALVO_SQLITE_DIR})
target_compile_definitions(sqlite3mc PUBLIC SQLITE_HAS_CODEC=1 PRIVATE
    SQLITE_THREADSAFE=1 SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_DQS=0 SQLITE_OMIT_DEPRECATED
    SQLITE_ENABLE_COLUMN_METADATA SQLITE_USE_URI=0 SQLITE_TEMP_STORE=2
    SQLITE_OMIT_LOAD_EXTENSION)
target_compile_options(sqlite3mc PRIVATE -w)
target_link_libraries(sqlite3mc PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
