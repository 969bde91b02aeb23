# Crashes of a real child process under the crash-dump writer (helper: instance_helper.cmake).
halvo_test(core_crash_dump_test LABEL core SOURCES CrashDumpTest.cpp DEPS core test_support)
if(TARGET core_crash_dump_test)
    target_compile_definitions(core_crash_dump_test PRIVATE INSTANCE_HELPER="$<TARGET_FILE:core_instance_helper>")
    add_dependencies(core_crash_dump_test core_instance_helper)
    set_property(TEST core_crash_dump_test APPEND PROPERTY LABELS e2e)
endif()
