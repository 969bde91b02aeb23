# The page object app: its dispatch and its page functions, called by pages of the test service.
halvo_test(browser_page_object_test LABEL browser
    SOURCES PageDispatchTest.cpp PageWindowFunctionsTest.cpp PageImFunctionsTest.cpp PageMeetingFunctionsTest.cpp
        PageQuestionFunctionsTest.cpp
    DEPS browser cef_testing meetingsdk_testing test_support win32_testing spdlog::spdlog)
