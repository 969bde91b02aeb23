/*
 * Judges a sound request and records it. A call is described in a local PlaySoundCall first, then
 * judged and appended within one WithSoundState callback, so its result, the playing sound and the
 * log change under a single lock.
 */
#include <mutex>

#include "winmm/MmSystem.h"
#include "winmm/detail/SoundState.h"

namespace winmm::detail {

// The mutex is not recursive: a change that called PlaySoundW or WithSoundState again would lock
// it twice.
void WithSoundState(const std::function<void(SoundState&)>& change) {
    static std::mutex lock;
    static SoundState state;
    std::lock_guard<std::mutex> guard(lock);
    change(state);
}

}  // namespace winmm::detail

BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags) {
    winmm::testing::PlaySoundCall call;
    call.stop = sound == nullptr;
    call.module = module;
    call.flags = flags;
    // SND_RESOURCE is 0x00040004 and contains SND_MEMORY (0x0004), so the whole mask is compared.
    const bool resource = (flags & SND_RESOURCE) == SND_RESOURCE;
    if (sound != nullptr) {
        if (resource && IS_INTRESOURCE(sound))
            call.resourceId = static_cast<int>(reinterpret_cast<uintptr_t>(sound));
        else
            call.name = sound;
    }
    BOOL result = TRUE;
    winmm::detail::WithSoundState([&](winmm::detail::SoundState& state) {
        if (call.stop) {
            state.playing.reset();
        } else if ((flags & SND_NOSTOP) != 0 && state.playing) {
            result = FALSE;
        } else if ((flags & SND_LOOP) != 0 && (flags & SND_ASYNC) == 0) {
            result = FALSE;
        } else if (resource && module == nullptr) {
            result = FALSE;
        } else {
            if ((flags & SND_ASYNC) != 0)
                state.playing = call;
            else
                state.playing.reset();
        }
        // Refused calls are logged too, and leave the playing sound as it was.
        call.result = result;
        state.calls.push_back(call);
    });
    return result;
}
