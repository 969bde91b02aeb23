halvo_test(ui_launch_link_test LABEL ui SOURCES LaunchLinkHandOverTest.cpp
    DEPS ui_main ui_login duilib_testing win32_testing test_support spdlog::spdlog)
# The windows load their layouts from the build's skin archive, opened with its password.
if(TARGET ui_launch_link_test)
    set(launch_link_skin_password ${PROJECT_SOURCE_DIR}/resources/skin-password.dev)
    if(HALVO_SKIN_PASSWORD_FILE)
        set(launch_link_skin_password ${HALVO_SKIN_PASSWORD_FILE})
    endif()
    target_compile_definitions(ui_launch_link_test PRIVATE SKIN_PASSWORD_FILE="${launch_link_skin_password}"
        SKIN_ARCHIVE_DIR="${PROJECT_BINARY_DIR}")
    add_dependencies(ui_launch_link_test skin_archive)
endif()
