// The page's context menu as the client builds it and carries out its own commands: the
// link's address to the clipboard, the developer tools (which never take the control's
// browser), and the runtime's reload and edit commands.

#include "browser/BrowserFixture.h"
#include "browser/CEFWebkitUI.h"
#include "win32/testing/Clipboard.h"

namespace {

using browsertest::OwnerWindow;
using cef::testing::MenuItem;
using DuiLib::CCEFWebkitUI;

std::vector<std::pair<int, std::wstring>> Items(const std::vector<MenuItem>& items) {
    std::vector<std::pair<int, std::wstring>> out;
    for (const MenuItem& item : items)
        out.emplace_back(item.type == MENUITEMTYPE_SEPARATOR ? 0 : item.commandId, item.label);
    return out;
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        pages_.AddRecorder("/page.html", {"ping"});
        control_ = std::make_unique<CCEFWebkitUI>(owner_.Handle());
        control_->SetPos(RECT{0, 0, 800, 600});
        control_->CreateBrowser(pages_.WideUrl("/page.html"));
        ASSERT_TRUE(owner_.WaitFor(WM_WEB_LOAD_END));
        id_ = control_->GetBrowserIdentifier();
    }

    testsupport::TestService service_;
    testsupport::PagesEndpoint pages_{service_};
    OwnerWindow owner_;
    std::unique_ptr<CCEFWebkitUI> control_;
    int id_ = 0;
};

TEST_F(MenuTest, WhatWasClickedDecidesTheItems) {
    using Items_ = std::vector<std::pair<int, std::wstring>>;
    const Items_ page = {{102, L"刷新"}, {103, L"强制刷新"}, {26702, L"打开开发者工具"}};
    struct Case {
        int flags;
        Items_ items;
    };
    const Case cases[] = {
        {CM_TYPEFLAG_PAGE | CM_TYPEFLAG_LINK, {{0, L""}, {26701, L"复制链接地址(&C)"}}},
        {CM_TYPEFLAG_PAGE, page},
        {CM_TYPEFLAG_PAGE | CM_TYPEFLAG_EDITABLE, page},
        {CM_TYPEFLAG_EDITABLE,
         {{110, L"撤销"},
          {111, L"重做"},
          {0, L""},
          {112, L"剪切"},
          {113, L"复制"},
          {114, L"粘贴"},
          {115, L"删除"},
          {0, L""},
          {116, L"全选"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        cef::testing::MenuTarget target;
        target.typeFlags = c.flags;
        target.linkUrl = L"https://portal.example/meeting?id=7";
        EXPECT_EQ(Items(cef::testing::OpenContextMenu(id_, target)), c.items);
    }
}

TEST_F(MenuTest, CopyLinkPutsTheLinkOnTheClipboardAndReloadLoadsThePageAgain) {
    win32::testing::ClearClipboard();
    cef::testing::MenuTarget link;
    link.typeFlags = CM_TYPEFLAG_LINK;
    link.linkUrl = L"https://portal.example/会议?id=7";
    cef::testing::OpenContextMenu(id_, link);
    ASSERT_TRUE(cef::testing::ChooseContextMenuItem(id_, CCefClientHandler::kCommandCopyLink));
    EXPECT_EQ(win32::testing::ClipboardText(), std::wstring(L"https://portal.example/会议?id=7"));

    cef::testing::OpenContextMenu(id_, cef::testing::MenuTarget{});
    EXPECT_FALSE(cef::testing::ChooseContextMenuItem(id_, CCefClientHandler::kCommandCopyLink))
        << "not in the page's menu";
    cef::testing::OpenContextMenu(id_, cef::testing::MenuTarget{});
    ASSERT_TRUE(cef::testing::ChooseContextMenuItem(id_, MENU_ID_RELOAD));
    EXPECT_TRUE(pages_.WaitForHits("/page.html", 2));
    EXPECT_TRUE(owner_.WaitFor(WM_WEB_LOAD_END, 2));
}

TEST_F(MenuTest, DevToolsOpenAndCloseWithoutTakingTheControlsBrowser) {
    const std::vector<int> before = cef::testing::OpenBrowserIds();
    cef::testing::OpenContextMenu(id_, cef::testing::MenuTarget{});
    ASSERT_TRUE(cef::testing::ChooseContextMenuItem(id_, CCefClientHandler::kCommandShowDevTools));
    ASSERT_TRUE(win32::testing::PumpUntil(
        [&] { return cef::testing::OpenBrowserIds().size() == before.size() + 1; }));
    int devTools = 0;
    for (int id : cef::testing::OpenBrowserIds())
        if (std::find(before.begin(), before.end(), id) == before.end())
            devTools = id;
    CefRefPtr<CefBrowser> tools = cef::testing::FindBrowser(devTools);
    ASSERT_TRUE(tools);
    HWND window = tools->GetHost()->GetWindowHandle();
    wchar_t title[16] = {};
    GetWindowTextW(window, title, 16);
    EXPECT_EQ(std::wstring(title), L"DevTools");
    EXPECT_EQ(GetWindow(window, GW_OWNER), owner_.Handle()) << "owned by the page's window";

    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(win32::testing::PumpUntil([&] { return !cef::testing::FindBrowser(devTools); }));
    win32::testing::PumpPending();
    EXPECT_EQ(owner_.Count(WM_WEB_BROWSER_CREATED), 1u) << "no second created message";
    EXPECT_EQ(owner_.Count(WM_WEB_BROWSER_CLOSED), 0u);
    EXPECT_EQ(control_->GetBrowserIdentifier(), id_);
    control_->RunJs(CefString(L"ping('after')"));
    EXPECT_TRUE(win32::testing::PumpUntil([&] { return !browsertest::RecordedCalls(id_, "ping").empty(); }));
}

}  // namespace
