# Reading IM messages, on its own.
halvo_test(ui_im_message_test LABEL ui SOURCES ImMessageTest.cpp DEPS ui_main test_support)
