# A second start of the real program hands its launch link to the running instance (a
# helper that holds the single-instance mutex and a window of the client's class).
halvo_test(e2e_second_start_test LABEL e2e SOURCES SecondStartTest.cpp DEPS test_support)
if(TARGET e2e_second_start_test)
    target_compile_definitions(e2e_second_start_test PRIVATE
        INSTANCE_HELPER="$<TARGET_FILE:core_instance_helper>" ORSEN_PROGRAM="$<TARGET_FILE:OrsenTest>")
    add_dependencies(e2e_second_start_test core_instance_helper OrsenTest)
endif()
