halvo_test(win32_modal_test LABEL platform.win32
    SOURCES ModalLoopTest.cpp TestWindow.cpp
    DEPS win32 win32_testing)
