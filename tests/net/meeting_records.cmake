halvo_test(net_meeting_records_test LABEL net SOURCES MeetingRecordsTest.cpp DEPS net test_support win32_testing)
