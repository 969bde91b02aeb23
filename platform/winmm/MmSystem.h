#pragma once
// The multimedia library's PlaySound: one sound at a time for the process, from a file, a
// system alias or a WAVE resource of a module. Nothing is played here (the build has no
// audio output); every call is recorded, and the sound the last call started counts as
// playing until a later call replaces or stops it, so tests can tell whether a looped sound
// is still on (winmm/testing/SoundRecord.h). Thread-safe.

#include "win32/Types.h"

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_MEMORY = 0x0004;
constexpr DWORD SND_LOOP = 0x0008;
constexpr DWORD SND_NOSTOP = 0x0010;
constexpr DWORD SND_PURGE = 0x0040;
constexpr DWORD SND_ALIAS = 0x00010000;
constexpr DWORD SND_FILENAME = 0x00020000;
constexpr DWORD SND_RESOURCE = 0x00040004;

// A resource named by number: the number travels in the name pointer.
inline LPCWSTR MAKEINTRESOURCEW(WORD id) {
    return reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(id));
}
inline bool IS_INTRESOURCE(LPCWSTR name) {
    return (reinterpret_cast<uintptr_t>(name) >> 16) == 0;
}

// A null sound stops whatever plays. Otherwise the sound replaces the current one (unless
// SND_NOSTOP and one is playing: FALSE). SND_LOOP needs SND_ASYNC (FALSE without it). A
// resource needs a module handle and a numbered or named resource. A synchronous sound is
// over when the call returns; an asynchronous one plays on, looped with SND_LOOP.
BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags);
