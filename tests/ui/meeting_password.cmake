# The meeting-password window of a launch link against the test service's join endpoint.
halvo_test(ui_meeting_password_test LABEL ui SOURCES MeetingPasswordTest.cpp
    DEPS test_support ui_dialogs duilib_testing win32_testing)
halvo_ui_skin_archive(ui_meeting_password_test)
