# The built library loaded through dlopen: its exports and its refused starts.
halvo_test(telemetry_library_start_test LABEL telemetry
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LibraryStartTest.cpp ${CMAKE_CURRENT_LIST_DIR}/QueltLibrary.cpp
            ${CMAKE_CURRENT_LIST_DIR}/Markers.cpp
    DEPS quelt_platform ${CMAKE_DL_LIBS})
target_compile_definitions(telemetry_library_start_test PRIVATE QUELTSDK_LIBRARY="$<TARGET_FILE:QueltSDK>")
add_dependencies(telemetry_library_start_test QueltSDK)
