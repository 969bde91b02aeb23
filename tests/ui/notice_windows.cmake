# The confirmation and notice windows in Chinese (the built-in texts), and the texts every
# dialog reads in the shipped language files.
halvo_test(ui_notice_windows_test LABEL ui SOURCES NoticeWindowsTest.cpp DialogTextsTest.cpp ReplyTargetTest.cpp
    DEPS test_support ui_dialogs duilib_testing win32_testing)
halvo_ui_skin_archive(ui_notice_windows_test)
