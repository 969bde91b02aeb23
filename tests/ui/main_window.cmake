# The main window run through the program's start-up loop, in-process, against the test
# service, the engine stand-in and the browser stand-in. One program per topic.
foreach(topic Close Commands Dialogs Dispatch English External ImActions ImChannel ImNotices Invitations Pages
        Session Start SubtitleSharing Subtitles Tabs Update)
    string(TOLOWER ${topic} name)
    halvo_test(ui_main_window_${name}_test LABEL ui SOURCES MainWindow${topic}Test.cpp
        DEPS app cef_testing duilib_testing meetingsdk_testing win32_testing test_support)
    if(TARGET ui_main_window_${name}_test)
        add_dependencies(ui_main_window_${name}_test skin_beside_program locales)
    endif()
endforeach()
