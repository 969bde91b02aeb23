halvo_test(core_scrambler_test LABEL core SOURCES ScramblerTest.cpp DEPS core)
add_dependencies(core_scrambler_test hlv-scramble)
