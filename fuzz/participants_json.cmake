# Participants and waiting users as the engine reports them through the pages' JSON builders.
halvo_fuzz(fuzz_participants_json SOURCES ParticipantsJsonFuzzer.cpp DEPS meeting
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/fuzz_participants_json)
