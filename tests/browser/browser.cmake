# The browser control, its client and the web window, against the test service's pages.
set(browser_control_sources ControlTest.cpp MenuTest.cpp HandlerTest.cpp)
set(browser_web_window_sources WebWindowTest.cpp)
set(browser_client_app_sources ClientAppTest.cpp)
foreach(program control web_window client_app)
    halvo_test(browser_${program}_test LABEL browser SOURCES ${browser_${program}_sources}
        DEPS browser cef_testing duilib_testing test_support win32_testing)
    halvo_test_skin(browser_${program}_test)
endforeach()
