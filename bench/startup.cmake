# The whole program's start (exec to the login window) beside the exec of a trivial program.
if(HALVO_BUILD_BENCH)
    add_executable(bench_trivial_program TrivialProgram.cpp)
endif()
halvo_bench(bench_program_start SOURCES StartupBench.cpp DEPS test_support)
if(TARGET bench_program_start)
    target_compile_definitions(bench_program_start PRIVATE ORSEN_PROGRAM="$<TARGET_FILE:OrsenTest>"
        TRIVIAL_PROGRAM="$<TARGET_FILE:bench_trivial_program>")
    add_dependencies(bench_program_start OrsenTest bench_trivial_program skin_beside_program locales)
endif()
