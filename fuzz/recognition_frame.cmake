# Frames of the speech-recognition service through the live subtitles' decoder.
halvo_fuzz(fuzz_recognition_frame SOURCES RecognitionFrameFuzzer.cpp DEPS meeting spdlog::spdlog
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/fuzz_recognition_frame)
