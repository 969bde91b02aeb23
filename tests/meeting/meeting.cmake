set(HALVO_MEETING_TEST_DEPS meeting core meetingsdk meetingsdk_testing win32 win32_testing test_support)
halvo_test(meeting_auth_test LABEL meeting SOURCES AuthTest.cpp DEPS ${HALVO_MEETING_TEST_DEPS})
halvo_test(meeting_operations_test LABEL meeting SOURCES MeetingOperationsTest.cpp DEPS ${HALVO_MEETING_TEST_DEPS})
halvo_test(meeting_controls_test LABEL meeting SOURCES MeetingControlsTest.cpp DEPS ${HALVO_MEETING_TEST_DEPS})
