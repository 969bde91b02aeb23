# The library through dlopen against the telemetry service of tests/support.
halvo_test(telemetry_reporting_test LABEL telemetry
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReportingTest.cpp ${CMAKE_CURRENT_LIST_DIR}/QueltLibrary.cpp
            ${CMAKE_CURRENT_LIST_DIR}/Markers.cpp
    DEPS test_support quelt_platform halvo::jsoncpp ${CMAKE_DL_LIBS})
target_compile_definitions(telemetry_reporting_test PRIVATE QUELTSDK_LIBRARY="$<TARGET_FILE:QueltSDK>")
add_dependencies(telemetry_reporting_test QueltSDK)
