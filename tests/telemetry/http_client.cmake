# The HTTP client and its WinINet stand-in, linked from the library's objects.
halvo_test(telemetry_http_client_test LABEL telemetry
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/HttpClientTest.cpp
    DEPS quelt_objects quelt_platform test_support)
halvo_test(telemetry_http_shutdown_test LABEL telemetry
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/HttpShutdownTest.cpp
    DEPS quelt_objects quelt_platform test_support)
