halvo_test(core_js_string_test LABEL core SOURCES JsStringLiteralTest.cpp DEPS core)
