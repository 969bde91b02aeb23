# Zips SKIN_DIR into OUT with the skin archive password (ZipCrypto, as `zip -P`).
# The password comes from PASSWORD_FILE when given, else the development value
# kept in resources/skin-password.dev.
if(PASSWORD_FILE)
    file(READ ${PASSWORD_FILE} password)
else()
    file(READ ${CMAKE_CURRENT_LIST_DIR}/skin-password.dev password)
endif()
string(STRIP "${password}" password)
file(GLOB_RECURSE entries RELATIVE ${SKIN_DIR} ${SKIN_DIR}/*)
if(NOT entries)
    file(WRITE ${SKIN_DIR}/.keep "")
    set(entries .keep)
endif()
execute_process(COMMAND zip -q -X -P "${password}" ${OUT} ${entries}
    WORKING_DIRECTORY ${SKIN_DIR} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "zip failed (${rc})")
endif()
