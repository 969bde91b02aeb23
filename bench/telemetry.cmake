# QueltPingClientMsg on the caller's thread beside a bare call copying the same strings.
halvo_bench(bench_telemetry_ping SOURCES TelemetryPingBench.cpp ${PROJECT_SOURCE_DIR}/tests/telemetry/QueltLibrary.cpp
    DEPS ${CMAKE_DL_LIBS})
target_compile_definitions(bench_telemetry_ping PRIVATE QUELTSDK_LIBRARY="$<TARGET_FILE:QueltSDK>")
add_dependencies(bench_telemetry_ping QueltSDK)
