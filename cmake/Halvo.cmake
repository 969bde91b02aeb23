# Build helpers shared by every folder of the tree.
#
#   halvo_library(<name> [DEPS <targets...>] [PRIVATE_DEPS <targets...>] [INCLUDE_ROOT <dir>])
#     One static library per folder, made of the folder's own *.cpp files (not its
#     sub-folders). The include root (default: the parent of the folder's top, e.g.
#     platform/ or src/) is public, so code includes "win32/Window.h" or "core/Text.h".
#     A folder without sources yet becomes an INTERFACE library with the same name.
#
#   halvo_test(<name> LABEL <label> SOURCES <files...> [DEPS <targets...>] [ENV <k=v...>])
#     A GoogleTest program registered with CTest under <label>.
#
#   halvo_test_skin(<name>)
#     The test opens the build's skin archive (support/BuildSkin.h): it is zipped first, and
#     the test learns where it lies and which password it was zipped with.
#
#   halvo_bench(<name> SOURCES <files...> [DEPS <targets...>])
#     A Google Benchmark program (built, never run by ctest).
#
#   halvo_fuzz(<name> SOURCES <files...> [DEPS <targets...>] [CORPUS <dir>])
#     A libFuzzer target. With HALVO_FUZZ=ON (clang) it is a real fuzzer; otherwise it is
#     linked with a replay driver and its seed corpus runs as a test labelled "fuzz".

include_guard(GLOBAL)

function(halvo_library name)
    cmake_parse_arguments(ARG "" "INCLUDE_ROOT" "DEPS;PRIVATE_DEPS" ${ARGN})
    if(NOT ARG_INCLUDE_ROOT)
        set(ARG_INCLUDE_ROOT ${HALVO_INCLUDE_ROOT})
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${ARG_INCLUDE_ROOT})
        target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
        target_compile_options(${name} PRIVATE ${HALVO_WARNINGS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${ARG_INCLUDE_ROOT})
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

function(halvo_test name)
    if(NOT HALVO_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;DEPS;ENV" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main Threads::Threads)
    target_compile_options(${name} PRIVATE ${HALVO_WARNINGS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "HALVO_SOURCE_DIR=${PROJECT_SOURCE_DIR};HALVO_BINARY_DIR=${PROJECT_BINARY_DIR};${ARG_ENV}")
    # tests_<label> builds every program of one label (e.g. tests_platform.win32 for the TSan run).
    set(group tests_${ARG_LABEL})
    if(NOT TARGET ${group})
        add_custom_target(${group})
    endif()
    add_dependencies(${group} ${name})
endfunction()

function(halvo_test_skin name)
    if(NOT HALVO_BUILD_TESTS)
        return()
    endif()
    if(HALVO_SKIN_PASSWORD_FILE)
        set(password_file ${HALVO_SKIN_PASSWORD_FILE})
    else()
        set(password_file ${PROJECT_SOURCE_DIR}/resources/skin-password.dev)
    endif()
    target_compile_definitions(${name} PRIVATE SKIN_PASSWORD_FILE="${password_file}"
        SKIN_ARCHIVE_DIR="${PROJECT_BINARY_DIR}")
    add_dependencies(${name} skin_archive)
endfunction()

function(halvo_bench name)
    if(NOT HALVO_BUILD_BENCH)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark Threads::Threads)
    target_compile_options(${name} PRIVATE ${HALVO_WARNINGS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/bench)
endfunction()

function(halvo_fuzz name)
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    target_compile_options(${name} PRIVATE ${HALVO_WARNINGS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/fuzz)
    if(HALVO_FUZZ)
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    else()
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
        if(HALVO_BUILD_TESTS AND ARG_CORPUS)
            add_test(NAME ${name} COMMAND ${name} ${ARG_CORPUS})
            set_tests_properties(${name} PROPERTIES LABELS "fuzz" TIMEOUT 300)
        endif()
    endif()
endfunction()
