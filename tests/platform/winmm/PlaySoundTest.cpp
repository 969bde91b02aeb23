#include <gtest/gtest.h>

#include "win32/Module.h"
#include "winmm/MmSystem.h"
#include "winmm/testing/SoundRecord.h"

namespace {

using winmm::testing::PlayingSound;
using winmm::testing::PlaySoundCalls;

class PlaySoundTest : public ::testing::Test {
protected:
    void SetUp() override { winmm::testing::ClearSoundRecord(); }
};

TEST_F(PlaySoundTest, ALoopedResourcePlaysUntilANullSoundStopsIt) {
    HMODULE program = GetModuleHandleW(nullptr);
    EXPECT_TRUE(
        PlaySoundW(MAKEINTRESOURCEW(104), program, SND_RESOURCE | SND_ASYNC | SND_NODEFAULT | SND_LOOP));
    auto playing = PlayingSound();
    ASSERT_TRUE(playing);
    EXPECT_EQ(playing->resourceId, 104);
    // The four flags combined: 0x40004 for the resource, 1 for asynchronous, 2 for no default and
    // 8 for the loop.
    EXPECT_EQ(playing->flags, 0x4000Fu);
    EXPECT_EQ(playing->module, program);

    EXPECT_TRUE(PlaySoundW(nullptr, nullptr, SND_FILENAME));
    EXPECT_FALSE(PlayingSound());
    EXPECT_TRUE(PlaySoundW(nullptr, nullptr, SND_FILENAME)) << "stopping nothing is no error";
    auto calls = PlaySoundCalls();
    ASSERT_EQ(calls.size(), 3u);
    // Index 1 is the first stop, after the looped sound at index 0. A stop has no resource, hence
    // the -1.
    EXPECT_TRUE(calls[1].stop);
    EXPECT_EQ(calls[1].resourceId, -1);
}

TEST_F(PlaySoundTest, WhatCannotPlayIsRefusedAndRecorded) {
    const struct {
        const char* what;
        LPCWSTR sound;
        HMODULE module;
        DWORD flags;
    } cases[] = {
        {"a loop that is not asynchronous", L"ring.wav", nullptr, SND_FILENAME | SND_LOOP},
        {"a resource without its module", MAKEINTRESOURCEW(104), nullptr, SND_RESOURCE | SND_ASYNC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(PlaySoundW(c.sound, c.module, c.flags));
        EXPECT_FALSE(PlayingSound());
        // Refused calls are recorded too, and back() is the one just made.
        EXPECT_FALSE(PlaySoundCalls().back().result);
    }
}

TEST_F(PlaySoundTest, ASoundReplacesTheOneThatPlaysUnlessToldNotToStopIt) {
    EXPECT_TRUE(PlaySoundW(L"first.wav", nullptr, SND_FILENAME | SND_ASYNC | SND_LOOP));
    // SND_NOSTOP gives way to the looping first sound, so the call fails and changes nothing.
    // Without that flag the third sound takes its place.
    EXPECT_FALSE(PlaySoundW(L"second.wav", nullptr, SND_FILENAME | SND_ASYNC | SND_NOSTOP));
    EXPECT_EQ(PlayingSound()->name, L"first.wav");
    EXPECT_TRUE(PlaySoundW(L"third.wav", nullptr, SND_FILENAME | SND_ASYNC));
    EXPECT_EQ(PlayingSound()->name, L"third.wav");
    EXPECT_TRUE(PlaySoundW(L"fourth.wav", nullptr, SND_FILENAME | SND_SYNC));
    EXPECT_FALSE(PlayingSound()) << "a synchronous sound is over when the call returns";
}

}  // namespace
