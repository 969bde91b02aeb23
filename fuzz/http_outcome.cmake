# The target answers from the test service; a fuzzing build without the tests adds it here.
if(NOT TARGET test_support)
    add_subdirectory(${PROJECT_SOURCE_DIR}/tests/support ${PROJECT_BINARY_DIR}/tests/support)
endif()
halvo_fuzz(net_http_outcome SOURCES HttpOutcomeFuzz.cpp DEPS net test_support
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/net_http_outcome)
