# The built libQueltSDK.so loaded through dlopen, as a host loads it: a private copy per
# test (QueltLibrary), the test service's telemetry endpoint, and the registry stand-in to
# look at the upload marker.
function(telemetry_library_test name source)
    halvo_test(${name} LABEL telemetry
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/${source} ${CMAKE_CURRENT_LIST_DIR}/QueltLibrary.cpp
                ${CMAKE_CURRENT_LIST_DIR}/Markers.cpp
        DEPS test_support quelt_platform halvo::jsoncpp ${CMAKE_DL_LIBS})
    target_compile_definitions(${name} PRIVATE QUELTSDK_LIBRARY="$<TARGET_FILE:QueltSDK>")
    add_dependencies(${name} QueltSDK)
endfunction()

telemetry_library_test(telemetry_library_start_test LibraryStartTest.cpp)  # exports, refused starts
telemetry_library_test(telemetry_reporting_test ReportingTest.cpp)         # switch, records, limits, exit
telemetry_library_test(telemetry_threads_test ThreadsTest.cpp)             # eight threads (also under TSan)
