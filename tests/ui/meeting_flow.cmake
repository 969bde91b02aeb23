# The main window's meetings: start and join, the status events, the in-meeting events, the
# participant reports, room-system call-outs and live streaming. One program per topic.
foreach(topic Start Status Events Reports CallOuts)
    string(TOLOWER ${topic} name)
    halvo_test(ui_main_window_meeting_${name}_test LABEL ui SOURCES MainWindowMeeting${topic}Test.cpp
        DEPS app cef_testing duilib_testing meetingsdk_testing win32_testing test_support)
    if(TARGET ui_main_window_meeting_${name}_test)
        add_dependencies(ui_main_window_meeting_${name}_test skin_beside_program locales)
    endif()
endforeach()
