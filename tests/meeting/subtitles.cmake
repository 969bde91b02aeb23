# Live subtitles: the wire formats and line lists, the connection to the speech service of the
# test service, and the two subtitle windows over the engine stand-in's meeting window.
halvo_test(meeting_subtitle_protocol_test LABEL meeting
    SOURCES SubtitleProtocolTest.cpp
    DEPS meeting test_support halvo::speexdsp Poco::Foundation)
halvo_test(meeting_subtitle_service_test LABEL meeting
    SOURCES SubtitleServiceTest.cpp ../platform/win32/TestWindow.cpp
    DEPS ${HALVO_MEETING_TEST_DEPS} halvo::speexdsp Poco::Foundation)
halvo_test(meeting_subtitle_windows_test LABEL meeting
    SOURCES SubtitleWindowsTest.cpp
    DEPS ${HALVO_MEETING_TEST_DEPS} duilib_testing)
halvo_test_skin(meeting_subtitle_windows_test)
