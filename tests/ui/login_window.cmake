# The login window through the start-up loop, against the test service and the engine stand-in.
foreach(topic sign_in pages codes proxy)
    string(REPLACE "_" ";" words ${topic})
    set(source "")
    foreach(word ${words})
        string(SUBSTRING ${word} 0 1 first)
        string(TOUPPER ${first} first)
        string(SUBSTRING ${word} 1 -1 rest)
        string(APPEND source ${first}${rest})
    endforeach()
    halvo_test(ui_login_${topic}_test LABEL ui SOURCES Login${source}Test.cpp
        DEPS app duilib_testing meetingsdk_testing win32_testing test_support)
    if(TARGET ui_login_${topic}_test)
        add_dependencies(ui_login_${topic}_test skin_beside_program locales)
    endif()
endforeach()
# The login window's language keys in the shipped language files.
halvo_test(ui_login_texts_test LABEL ui SOURCES LoginTextsTest.cpp DEPS core win32_testing test_support)
# The login window in English.
halvo_test(ui_login_english_test LABEL ui SOURCES LoginEnglishTest.cpp
    DEPS app duilib_testing meetingsdk_testing win32_testing test_support)
if(TARGET ui_login_english_test)
    add_dependencies(ui_login_english_test skin_beside_program locales)
endif()
