# The ring window, the check-in prompt, the settings menu, the pre-meeting settings and the
# update progress, in Chinese (the built-in texts); what English changes in them.
halvo_test(ui_small_dialogs_test LABEL ui
    SOURCES RingWndTest.cpp SignInPromptTest.cpp SettingMenuTest.cpp PreMeetingSetTest.cpp UpdateLoadingTest.cpp
    DEPS test_support ui_dialogs duilib_testing win32_testing winmm_testing)
halvo_ui_skin_archive(ui_small_dialogs_test)
halvo_test(ui_small_dialogs_english_test LABEL ui
    SOURCES SmallDialogsEnglishTest.cpp
    DEPS test_support ui_dialogs duilib_testing win32_testing)
halvo_ui_skin_archive(ui_small_dialogs_english_test)
# The network tool against the test service.
halvo_test(ui_network_tool_test LABEL ui
    SOURCES NetworkToolTest.cpp
    DEPS test_support ui_dialogs duilib_testing win32_testing)
halvo_ui_skin_archive(ui_network_tool_test)
# The question window's browser control against the test service's pages.
halvo_test(ui_question_window_test LABEL ui
    SOURCES QuestionWndTest.cpp
    DEPS test_support ui_dialogs cef_testing duilib_testing win32_testing)
halvo_ui_skin_archive(ui_question_window_test)
