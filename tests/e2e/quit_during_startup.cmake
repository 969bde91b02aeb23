# The real program quit at each step of its start-up, with requests held open by the test
# service, and started without its skin archive.
halvo_test(e2e_quit_during_startup_test LABEL e2e SOURCES QuitDuringStartupTest.cpp DEPS test_support)
if(TARGET e2e_quit_during_startup_test)
    target_compile_definitions(e2e_quit_during_startup_test PRIVATE ORSEN_PROGRAM="$<TARGET_FILE:OrsenTest>")
    add_dependencies(e2e_quit_during_startup_test OrsenTest skin_beside_program locales)
endif()
