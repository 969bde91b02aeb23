# The page object's dispatch, called by pages of the test service and of another origin.
halvo_fuzz(fuzz_page_object SOURCES PageObjectFuzzer.cpp DEPS browser cef_testing test_support win32_testing
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/fuzz_page_object)
