// Chat lines of the meeting: UTF-8 texts, time order, several lines in one second.

#include <gtest/gtest.h>

#include "db/StoreFixture.h"

namespace {

using ChatTest = dbtest::StoreTest;

// The latest line is saved first, so the order read back must come from the time stamps. The three
// lines that share a second can then be told apart only by the order in which they were saved.
TEST_F(ChatTest, LinesComeBackInTimeOrderWithLinesOfOneSecondInArrivalOrder) {
    const int64_t second = 1714550400;
    ASSERT_TRUE(store->updateChatMsg(second + 1, "张三", "", "later"));
    ASSERT_TRUE(store->updateChatMsg(second, "张三", "李四", "第一句 😀"));
    ASSERT_TRUE(store->updateChatMsg(second, "李四", "张三", "second in the same second"));
    ASSERT_TRUE(store->updateChatMsg(second, "王五", "", ""));

    std::vector<ChatMsg> lines;
    store->getChatMsgs(lines);
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ(second, lines[0].TimeStamp);
    EXPECT_EQ("张三", lines[0].FromName);
    EXPECT_EQ("李四", lines[0].ToName);
    EXPECT_EQ("第一句 😀", lines[0].ContentText);
    EXPECT_EQ("second in the same second", lines[1].ContentText);
    EXPECT_EQ("王五", lines[2].FromName);
    EXPECT_EQ("", lines[2].ContentText);
    EXPECT_EQ("later", lines[3].ContentText);
    EXPECT_EQ(second + 1, lines[3].TimeStamp);

    // The chat file holds none of the texts in the clear.
    ASSERT_TRUE(store->CloseDB());
    // The file is read while the store is closed, so that pending writes have reached it; the
    // store is opened again because the deletion below needs it.
    const std::string bytes = testsupport::ReadFileBytes(store->chatDatabasePath());
    EXPECT_EQ(std::string::npos, bytes.find("second in the same second"));
    EXPECT_EQ(std::string::npos, bytes.find("第一句"));
    ASSERT_TRUE(store->initDB());

    EXPECT_TRUE(store->deleteChatMsgs());
    // Emptying the list first makes sure that what it holds afterwards comes from this read alone.
    lines.clear();
    store->getChatMsgs(lines);
    EXPECT_TRUE(lines.empty());
}

}  // namespace
