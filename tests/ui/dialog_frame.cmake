halvo_test(ui_dialog_frame_test LABEL ui
    SOURCES DialogFrameTest.cpp
    DEPS test_support ui_dialogs duilib_testing win32_testing)
halvo_ui_skin_archive(ui_dialog_frame_test)
