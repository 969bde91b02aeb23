# Cloud-recording downloads: the file page's queue against the test service's files, and the
# page functions, called by pages of the test service.
halvo_test(browser_downloads_test LABEL browser SOURCES DownloadQueueTest.cpp DownloadFileNamesTest.cpp
    DEPS browser cef_testing duilib_testing meetingsdk_testing test_support win32_testing)
halvo_test_skin(browser_downloads_test)
halvo_test(browser_download_page_test LABEL browser SOURCES DownloadPageFunctionsTest.cpp
    DEPS browser cef_testing meetingsdk_testing test_support win32_testing spdlog::spdlog)
