# The browser control, its client and the web window, against the test service's pages.
set(browser_skin_password_file ${PROJECT_SOURCE_DIR}/resources/skin-password.dev)
if(HALVO_SKIN_PASSWORD_FILE)
    set(browser_skin_password_file ${HALVO_SKIN_PASSWORD_FILE})
endif()
set(browser_control_sources ControlTest.cpp MenuTest.cpp HandlerTest.cpp)
set(browser_web_window_sources WebWindowTest.cpp)
set(browser_client_app_sources ClientAppTest.cpp)
foreach(program control web_window client_app)
    set(sources ${browser_${program}_sources})
    halvo_test(browser_${program}_test LABEL browser SOURCES ${sources}
        DEPS browser cef_testing duilib_testing test_support win32_testing)
    if(HALVO_BUILD_TESTS)
        target_compile_definitions(browser_${program}_test PRIVATE SKIN_PASSWORD_FILE="${browser_skin_password_file}"
            SKIN_ARCHIVE_DIR="${PROJECT_BINARY_DIR}")
        add_dependencies(browser_${program}_test skin_archive)
    endif()
endforeach()
