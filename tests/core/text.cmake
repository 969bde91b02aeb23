halvo_test(core_text_test LABEL core SOURCES TextTest.cpp DEPS core win32_testing)
