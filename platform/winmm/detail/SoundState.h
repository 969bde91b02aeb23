#pragma once
// The record behind PlaySoundW and its testing view. Not part of the stand-in's interface.

#include <functional>
#include <optional>
#include <vector>

#include "winmm/testing/SoundRecord.h"

namespace winmm::detail {

struct SoundState {
    std::vector<testing::PlaySoundCall> calls;
    std::optional<testing::PlaySoundCall> playing;
};

// Runs `change` on the state under its lock.
void WithSoundState(const std::function<void(SoundState&)>& change);

}  // namespace winmm::detail
