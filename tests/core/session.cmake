halvo_test(core_session_test LABEL core SOURCES SessionStateTest.cpp TelemetryBridgeTest.cpp DEPS core)
