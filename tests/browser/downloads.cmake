# The cloud-recording download queue and the file page's functions, against the test service's files.
set(downloads_skin_password_file ${PROJECT_SOURCE_DIR}/resources/skin-password.dev)
if(HALVO_SKIN_PASSWORD_FILE)
    set(downloads_skin_password_file ${HALVO_SKIN_PASSWORD_FILE})
endif()
halvo_test(browser_downloads_test LABEL browser SOURCES DownloadQueueTest.cpp DownloadPageFunctionsTest.cpp
    DownloadFileNamesTest.cpp
    DEPS browser cef_testing duilib_testing meetingsdk_testing test_support win32_testing)
if(HALVO_BUILD_TESTS)
    target_compile_definitions(browser_downloads_test PRIVATE SKIN_PASSWORD_FILE="${downloads_skin_password_file}"
        SKIN_ARCHIVE_DIR="${PROJECT_BINARY_DIR}")
    add_dependencies(browser_downloads_test skin_archive)
endif()
