halvo_test(core_launch_link_test LABEL core SOURCES AutoJoinLinkTest.cpp DEPS core test_support spdlog::spdlog)
