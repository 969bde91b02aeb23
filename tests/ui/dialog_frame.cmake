halvo_test(ui_dialog_frame_test LABEL ui
    SOURCES DialogFrameTest.cpp
    DEPS test_support ui_dialogs duilib_testing win32_testing)
# The tests open the build's skin archive with the password it was zipped with.
if(HALVO_BUILD_TESTS)
    if(HALVO_SKIN_PASSWORD_FILE)
        set(skin_password_file ${HALVO_SKIN_PASSWORD_FILE})
    else()
        set(skin_password_file ${PROJECT_SOURCE_DIR}/resources/skin-password.dev)
    endif()
    target_compile_definitions(ui_dialog_frame_test PRIVATE SKIN_PASSWORD_FILE="${skin_password_file}"
        SKIN_ARCHIVE_DIR="${PROJECT_BINARY_DIR}")
    add_dependencies(ui_dialog_frame_test skin_archive)
endif()
