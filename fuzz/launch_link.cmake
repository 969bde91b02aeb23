# Launch links, and what another process hands the running instance: window-socket packets
# and copy-data records through the launch-link receiver.
halvo_fuzz(fuzz_launch_link SOURCES LaunchLinkFuzzer.cpp DEPS core spdlog::spdlog
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/fuzz_launch_link)
halvo_fuzz(fuzz_copy_data_receiver SOURCES CopyDataReceiverFuzzer.cpp DEPS core spdlog::spdlog
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/fuzz_copy_data_receiver)
