# The account windows against the test service's account endpoints.
halvo_test(ui_account_windows_test LABEL ui SOURCES AccountWindowsTest.cpp
    DEPS test_support ui_dialogs duilib_testing win32_testing)
halvo_ui_skin_archive(ui_account_windows_test)
