# The language-file parser of core and the INI (profile) file reader of the win32 stand-in.
halvo_fuzz(fuzz_language_file SOURCES LanguageFileFuzzer.cpp DEPS core CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/fuzz_language_file)
halvo_fuzz(fuzz_profile_file SOURCES ProfileFileFuzzer.cpp DEPS win32 CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/fuzz_profile_file)
