/*
 * Drives a window built from one skin with simulated clicks and keys, and checks both the control
 * state and the exact order of notifications. SetUp zips the skins, creates the window and empties
 * the record, so each test starts from its own first input. Input goes in through window_ and
 * comes back as "type:name" notes in wnd_; tests compare the list whole or without its mouse
 * notes, and clear it between phases. Where the moment matters, an onNotify hook looks at the
 * control while its notification is being delivered.
 */
#include <gtest/gtest.h>

#include "platform/duilib/WindowFixture.h"
#include "win32/Win32.h"

namespace {

using namespace DuiLib;
using DuiLib::testing::UiWindow;
using duitest::kPopupExStyle;
using duitest::kPopupStyle;
using duitest::RecordingWnd;
using Notes = std::vector<std::wstring>;

// opt_a starts out selected, so choosing opt_b changes two options. The agreement text holds two
// links, numbered 0 and 1, the second inside a color tag.
const char kInput[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="400,420">
  <Font id="0" size="12" default="true"/>
  <VerticalLayout name="root">
    <Edit name="edit_name" height="30" maxchar="5"/>
    <Edit name="edit_code" height="30" numberonly="true"/>
    <Button name="btn" height="30" text="Go"/>
    <Button name="btn_off" height="30" enabled="false"/>
    <Button name="btn_hidden" height="30" visible="false"/>
    <CheckBox name="chk" height="30"/>
    <HorizontalLayout height="30">
      <Option name="opt_a" group="g" selected="true"/>
      <Option name="opt_b" group="g"/>
    </HorizontalLayout>
    <Text name="agreement" height="30" text="see {a http://one}one{/a} or {c #0000ff}{a http://two}two{/a}{/c}"/>
    <TabLayout name="tabs" height="30"><Control name="page0"/><Control name="page1"/></TabLayout>
    <List name="list" height="120"/>
  </VerticalLayout>
</Window>)";

const char kItem[] =
    R"(<ListContainerElement name="item" height="30"><Label name="item_ctx"/></ListContainerElement>)";

class InputTest : public duitest::WindowTest {
protected:
    void SetUp() override {
        UseSkins({{"Input.xml", kInput}, {"Item.xml", kItem}});
        ASSERT_NE(wnd_.Create(nullptr, L"", kPopupStyle, kPopupExStyle), nullptr);
        window_ = UiWindow(wnd_.GetHWND());
        // Drops what creation itself recorded, or the expected lists would have to begin with it.
        wnd_.notes.clear();
    }
    void TearDown() override {
        // The window is destroyed before the base class resets the screen and the resource path it
        // was created under.
        DestroyWindow(wnd_.GetHWND());
        WindowTest::TearDown();
    }
    Notes Without(const Notes& notes, const std::wstring& prefix) {
        Notes kept;
        for (const std::wstring& note : notes) {
            // A starts-with test: with "mouse" it drops both mouseenter and mouseleave and keeps
            // the order of the rest. A note shorter than the prefix compares unequal and is kept.
            if (note.compare(0, prefix.size(), prefix) != 0) {
                kept.push_back(note);
            }
        }
        return kept;
    }

    RecordingWnd wnd_{L"TestInput", L"Input.xml"};
    UiWindow window_;
};

TEST_F(InputTest, NotificationsReachNotifyInTheLibrarysOrder) {
    // Both flags start at the opposite of what is expected, so the test also fails if the hook is
    // never called.
    bool stateAtClick = true;
    bool stateAtChange = false;
    wnd_.onNotify = [&](TNotifyUI& msg) {
        if (msg.pSender->GetName() != L"chk") {
            return;
        }
        auto* box = static_cast<CCheckBoxUI*>(msg.pSender);
        if (msg.sType == DUI_MSGTYPE_CLICK) {
            stateAtClick = box->IsSelected();
        } else if (msg.sType == DUI_MSGTYPE_SELECTCHANGED) {
            stateAtChange = box->IsSelected();
        }
    };
    ASSERT_TRUE(window_.Click(L"btn"));
    ASSERT_TRUE(window_.Click(L"chk"));
    ASSERT_TRUE(window_.Click(L"opt_b"));
    // The pointer moves before the focus does: leave and enter come first, then killfocus and
    // setfocus, then the click. In a group, the option that loses the selection reports its change
    // before the one that gains it.
    EXPECT_EQ(wnd_.notes,
              (Notes{L"mouseenter:btn", L"setfocus:btn", L"click:btn", L"mouseleave:btn", L"mouseenter:chk",
                     L"killfocus:btn", L"setfocus:chk", L"click:chk", L"selectchanged:chk", L"mouseleave:chk",
                     L"mouseenter:opt_b", L"killfocus:chk", L"setfocus:opt_b", L"click:opt_b",
                     L"selectchanged:opt_a", L"selectchanged:opt_b"}));
    EXPECT_FALSE(stateAtClick) << "a click is notified before the box toggles";
    EXPECT_TRUE(stateAtChange);
    EXPECT_FALSE(window_.IsSelected(L"opt_a"));
    EXPECT_FALSE(window_.Select(L"opt_b", false)) << "an option of a group stays selected when clicked";

    wnd_.notes.clear();
    // Selecting a page from code does raise a note, unlike setting an edit's text from code.
    static_cast<CTabLayoutUI*>(window_.Control(L"tabs"))->SelectItem(1);
    EXPECT_EQ(wnd_.notes, (Notes{L"tabselect:tabs"}));
    EXPECT_FALSE(window_.IsControlVisible(L"page0"));
}

TEST_F(InputTest, TypingRaisesTextChangedPerKeystrokeWithinTheEditsRules) {
    ASSERT_TRUE(window_.Type(L"edit_name", L"abcdefg"));
    EXPECT_EQ(window_.Text(L"edit_name"), L"abcde");
    // Seven keys against maxchar 5 leave one setfocus and five textchanged once the mouse notes
    // are filtered out.
    Notes typed = Without(wnd_.notes, L"mouse");
    EXPECT_EQ(typed, (Notes{L"setfocus:edit_name", L"textchanged:edit_name", L"textchanged:edit_name",
                            L"textchanged:edit_name", L"textchanged:edit_name", L"textchanged:edit_name"}))
        << "characters beyond the limit change nothing and raise nothing";

    wnd_.notes.clear();
    auto* edit = static_cast<CEditUI*>(window_.Control(L"edit_name"));
    edit->SetText(L"xyz");
    // An empty selection at 3 puts the caret behind z, so the backspace below removes that
    // character.
    edit->SetSel(3, 3);
    EXPECT_TRUE(wnd_.notes.empty()) << "text set from code raises nothing";
    // PressKey names no control: the key goes to the focused edit, still edit_name from the typing
    // above.
    ASSERT_TRUE(window_.PressKey(VK_BACK));
    ASSERT_TRUE(window_.PressKey(VK_RETURN));
    EXPECT_EQ(window_.Text(L"edit_name"), L"xy");
    EXPECT_EQ(wnd_.notes, (Notes{L"textchanged:edit_name", L"return:edit_name"}));

    wnd_.notes.clear();
    // The letter is dropped by numberonly, so three keys give two textchanged notes.
    ASSERT_TRUE(window_.Type(L"edit_code", L"1a2"));
    EXPECT_EQ(window_.Text(L"edit_code"), L"12");
    EXPECT_EQ(window_.Text(L"edit_name"), L"xy") << "typing goes to the focused edit only";
    EXPECT_EQ(Without(wnd_.notes, L"mouse"), (Notes{L"killfocus:edit_name", L"setfocus:edit_code",
                                                    L"textchanged:edit_code", L"textchanged:edit_code"}));
}

TEST_F(InputTest, TheDriverRefusesWhatAUserCannotDoAndDisabledControlsIgnoreClicks) {
    // Success means that the press reached the control's place, not that the control reacted, so
    // the click notes are counted separately.
    EXPECT_TRUE(window_.Click(L"btn_off")) << "the click lands, as on screen";
    EXPECT_EQ(std::count(wnd_.notes.begin(), wnd_.notes.end(), L"click:btn_off"), 0);
    // The result serves as a bool and also carries a reason, so it is kept in a variable to check
    // both.
    auto hidden = window_.Click(L"btn_hidden");
    EXPECT_FALSE(hidden);
    EXPECT_NE(hidden.Why().find("hidden"), std::string::npos) << hidden.Why();
    auto missing = window_.Click(L"no_such_button");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.Why().find("no control"), std::string::npos) << missing.Why();
    // Done last, because no click can succeed once the window is hidden.
    ShowWindow(wnd_.GetHWND(), SW_HIDE);
    EXPECT_FALSE(window_.Click(L"btn"));
}

TEST_F(InputTest, ALinkClickNamesTheLinkUnderThePoint) {
    std::wstring opened;
    wnd_.onNotify = [&](TNotifyUI& msg) {
        if (msg.sType == DUI_MSGTYPE_LINK) {
            auto* text = static_cast<CTextUI*>(msg.pSender);
            // The message carries only the point: HitTestLink turns it into a link index, and
            // GetLinkContent turns the index into the target.
            opened = text->GetLinkContent(text->HitTestLink(msg.ptMouse));
        }
    };
    ASSERT_TRUE(window_.ClickLink(L"agreement", 1));
    EXPECT_EQ(opened, L"http://two");
    // Index 2 is one past the last link, so the driver reports failure instead of clicking
    // elsewhere.
    EXPECT_FALSE(window_.ClickLink(L"agreement", 2));
}

TEST_F(InputTest, ListItemsFromAnItemSkinAddRemoveAndSelect) {
    auto* list = static_cast<CListUI*>(window_.Control(L"list"));
    for (int i = 0; i < 3; ++i) {
        CDialogBuilder builder;
        // Without a parent argument the item stays outside the tree until Add takes it.
        CControlUI* item = builder.Create(L"Item.xml", nullptr, nullptr, &wnd_.Manager());
        ASSERT_NE(item, nullptr);
        // Each item has a label named item_ctx, so the search starts at the new item and not at
        // the window.
        wnd_.Manager().FindSubControlByName(item, L"item_ctx")->SetText(std::to_wstring(i).c_str());
        // The skin gives every item the same name; a distinct one lets the window find and click
        // each later.
        item->SetName((L"item" + std::to_wstring(i)).c_str());
        ASSERT_TRUE(list->Add(item));
        EXPECT_FALSE(list->Add(item)) << "an item already in a list is refused";
    }
    EXPECT_FALSE(list->Add(nullptr));
    // item1 and item2 move up to positions 0 and 1, which is why clicking item2 below gives a
    // selection of 1.
    ASSERT_TRUE(list->RemoveAt(0));
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(window_.Control(L"item0"), nullptr);

    ASSERT_TRUE(window_.Click(L"item2"));
    EXPECT_EQ(list->GetCurSel(), 1);
    // The record was not cleared since SetUp, so the exact list also shows that adding and
    // removing items raised no notes besides mouse ones.
    Notes selected = Without(wnd_.notes, L"mouse");
    // The label inside takes the focus; the press reaches the item through it.
    EXPECT_EQ(selected, (Notes{L"setfocus:item_ctx", L"itemselect:list", L"itemclick:item2"}));
}

}  // namespace
