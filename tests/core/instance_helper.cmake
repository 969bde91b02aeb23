# The helper program of the process tests (single instance, crash dumps): it runs the
# start-up's single-instance step, a hidden window of the client's class, or a crash.
if(HALVO_BUILD_TESTS)
    add_executable(core_instance_helper InstanceHelper.cpp)
    target_link_libraries(core_instance_helper PRIVATE core win32_testing spdlog::spdlog)
    target_compile_options(core_instance_helper PRIVATE ${HALVO_WARNINGS})
endif()
