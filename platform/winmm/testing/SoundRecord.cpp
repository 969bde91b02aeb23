/*
 * Copies the shared record out under its lock, so a caller holds a snapshot that later calls do
 * not change; clearing resets the whole state, including the sound that counts as playing.
 */
#include "winmm/testing/SoundRecord.h"

#include "winmm/detail/SoundState.h"

namespace winmm::testing {

std::vector<PlaySoundCall> PlaySoundCalls() {
    std::vector<PlaySoundCall> calls;
    detail::WithSoundState([&](detail::SoundState& state) { calls = state.calls; });
    return calls;
}

std::optional<PlaySoundCall> PlayingSound() {
    std::optional<PlaySoundCall> playing;
    detail::WithSoundState([&](detail::SoundState& state) { playing = state.playing; });
    return playing;
}

void ClearSoundRecord() {
    detail::WithSoundState([](detail::SoundState& state) { state = detail::SoundState(); });
}

}  // namespace winmm::testing
