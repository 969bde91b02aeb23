# UTF-8 decoders (lenient and strict) and the Base64 decoders of core.
halvo_fuzz(fuzz_utf8 SOURCES Utf8Fuzzer.cpp DEPS core CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/fuzz_utf8)
halvo_fuzz(fuzz_base64 SOURCES Base64Fuzzer.cpp DEPS core CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/fuzz_base64)
