// The clipboard: one thread at a time holds it, it owns the blocks put on it, and its text
// is UTF-16 with a closing zero unit.

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <thread>

#include "win32/Clipboard.h"
#include "win32/Error.h"
#include "win32/testing/Clipboard.h"

namespace {

// The size counts the closing zero unit, so u"x" takes 4 bytes, and c_str() supplies that zero to
// the copy. The caller owns the block until a SetClipboardData that succeeds takes it over.
HGLOBAL Utf16Block(const std::u16string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    void* bytes = GlobalLock(block);
    std::memcpy(bytes, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    GlobalUnlock(block);
    return block;
}

TEST(ClipboardTest, TextPutOnTheClipboardIsReadBackAndReplacedByTheNext) {
    win32::testing::ClearClipboard();
    EXPECT_FALSE(win32::testing::ClipboardText());
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(SetClipboardData(CF_UNICODETEXT, Utf16Block(u"x"))) << "only after emptying it";
    ASSERT_TRUE(EmptyClipboard());
    // U+1F600 needs two UTF-16 units in the block but one wchar_t in the expected text, so the
    // round trip also checks that the pair is joined.
    HGLOBAL first = Utf16Block(u"http://a.example/\u8DEF\U0001F600");
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, first), first);
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), first);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(win32::testing::ClipboardText(), std::wstring(L"http://a.example/\u8DEF\U0001F600"));

    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    // The clipboard has owned this block since the set succeeded, so the test must not free it and
    // uses the old handle only to ask for its size.
    EXPECT_EQ(GlobalSize(first), 0u) << "emptying frees what it held";
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    SetClipboardData(CF_UNICODETEXT, Utf16Block(u"second"));
    CloseClipboard();
    EXPECT_EQ(win32::testing::ClipboardText(), std::wstring(L"second"));
}

TEST(ClipboardTest, AnotherThreadWaitsUntilTheHolderClosesIt) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    // get() waits for the lambda to end, so its calls run while this thread still holds the
    // clipboard. The last error is kept per thread and has to be read inside.
    std::async(std::launch::async, [] {
        EXPECT_FALSE(OpenClipboard(nullptr));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        EXPECT_FALSE(EmptyClipboard());
    }).get();
    ASSERT_TRUE(CloseClipboard());
    std::async(std::launch::async, [] {
        EXPECT_TRUE(OpenClipboard(nullptr));
        EXPECT_TRUE(CloseClipboard());
    }).get();
    EXPECT_FALSE(CloseClipboard()) << "not open here";
}

}  // namespace
