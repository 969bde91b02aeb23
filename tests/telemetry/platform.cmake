# The library's private platform pieces (thread pool, registry values, WinINet) on their own.
halvo_test(telemetry_platform_test LABEL telemetry
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlatformTest.cpp
    DEPS quelt_platform test_support)
