halvo_test(core_validators_test LABEL core SOURCES InputValidatorsTest.cpp DEPS core)
