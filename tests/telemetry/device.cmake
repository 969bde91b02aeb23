# Device facts, text helpers, the switch answer and the MD5 look-up, from the library's objects.
halvo_test(telemetry_device_test LABEL telemetry
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DeviceInfoTest.cpp ${CMAKE_CURRENT_LIST_DIR}/Markers.cpp
    DEPS quelt_objects quelt_platform_testing)
