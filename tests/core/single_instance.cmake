# The single-instance hand-over between real processes (helper: instance_helper.cmake).
halvo_test(core_single_instance_test LABEL core SOURCES SingleInstanceTest.cpp DEPS core win32_testing test_support)
if(TARGET core_single_instance_test)
    target_compile_definitions(core_single_instance_test PRIVATE INSTANCE_HELPER="$<TARGET_FILE:core_instance_helper>")
    add_dependencies(core_single_instance_test core_instance_helper)
    set_property(TEST core_single_instance_test APPEND PROPERTY LABELS e2e)
endif()
