halvo_test(ui_launch_link_test LABEL ui SOURCES LaunchLinkHandOverTest.cpp
    DEPS ui_main ui_login duilib_testing win32_testing test_support spdlog::spdlog)
halvo_ui_skin_archive(ui_launch_link_test)
