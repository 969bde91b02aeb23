#pragma once
// The compiled defaults of the hidden settings: their stored forms as settings text, made
// at build time by tools/hlv-scramble from the development values. Read by core/Settings.

#include <cstddef>

namespace settings::generated {

struct HiddenDefault {
    const char* key;         // "Hidden.<Name>"
    const char* storedText;  // the stored form, every byte 0x80 + n written as hex digit n
};

extern const HiddenDefault kHiddenDefaults[];
extern const size_t kHiddenDefaultCount;

}  // namespace settings::generated
