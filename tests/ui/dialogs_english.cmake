# What the dialogs change for English, with the shipped en-US texts.
halvo_test(ui_dialogs_english_test LABEL ui SOURCES DialogsEnglishTest.cpp
    DEPS test_support ui_dialogs duilib_testing win32_testing)
halvo_ui_skin_archive(ui_dialogs_english_test)
