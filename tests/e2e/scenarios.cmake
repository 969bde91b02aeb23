# The program as a user runs it: its test build (build/driven/OrsenTest) started as a process
# against the test service and worked through its test surface.
if(HALVO_TEST_SURFACE)
    function(halvo_scenario name source)
        halvo_test(${name} LABEL e2e SOURCES ${source} DEPS test_support db core)
        if(TARGET ${name})
            target_compile_definitions(${name} PRIVATE DRIVEN_PROGRAM="$<TARGET_FILE:OrsenTestDriven>"
                SHIPPED_PROGRAM="$<TARGET_FILE:OrsenTest>")
            add_dependencies(${name} OrsenTestDriven driven_program_files OrsenTest)
        endif()
    endfunction()
    halvo_scenario(e2e_sign_in_scenario_test SignInScenarioTest.cpp)
    halvo_scenario(e2e_service_down_scenario_test ServiceDownScenarioTest.cpp)
    halvo_scenario(e2e_termination_scenario_test TerminationScenarioTest.cpp)
    halvo_scenario(e2e_test_surface_test TestSurfaceTest.cpp)
endif()
