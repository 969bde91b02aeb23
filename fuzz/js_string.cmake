# The escaper of texts placed in page scripts, checked by the script engine pages run in.
halvo_fuzz(fuzz_js_string SOURCES JsStringFuzzer.cpp DEPS core halvo::duktape Poco::Foundation
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/fuzz_js_string)
