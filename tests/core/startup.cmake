halvo_test(core_startup_test LABEL core SOURCES StartupTest.cpp
    DEPS core_startup duilib_testing meetingsdk_testing win32_testing test_support)
add_dependencies(core_startup_test skin_beside_program locales)
