/*
 * Builds one layout into live controls and checks what came of it: which tags became which
 * classes, where attributes and class defaults landed, and how pages, includes and item skins join
 * the tree. The fixture's SetUp writes the included part to disk, points the static resource
 * settings at it, builds, and only then attaches the root, so the test bodies look controls up by
 * name in a finished tree. Tests outside the fixture use a bare paint manager to check text
 * measurement and the choice of a scaled image by DPI.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "duilib/DuiLib.h"
#include "platform/duilib/SkinFixture.h"

namespace {

using namespace DuiLib;

// The raw string keeps the backslash in the image path and the blank after the corner field, and a
// test compares both exactly. The two buttons use the Button default differently: accept_btn
// overrides its font with 0, cancel_btn takes font 2 from it.
const wchar_t kLayout[] =
    LR"(<?xml version="1.0" encoding="utf-8"?>
<Window size="400,300" caption="0,0,0,32">
  <Font id="0" name="Sans" size="12" default="true"/>
  <Font id="2" name="Sans" size="20"/>
  <Default name="Button" value="font=&quot;2&quot; textcolor=&quot;#FF010203&quot;"/>
  <VerticalLayout name="root" bkcolor="#FFF8F9FA">
    <Label name="title" text="标题" tooltip="tip" font="2" textpadding="5,0,0,0" align="center" textcolor="#00FFFFFF"/>
    <Button name="accept_btn" text="OK" normalimage="file='image\accept.png' corner='5,5,5,5' " font="0"/>
    <Button name="cancel_btn" text="Cancel" padding="0,12,0,0" width="85" height="54"/>
    <Edit name="password_edit" tipvalue="Password" password="true" maxchar="16"/>
    <Option name="tab_a" group="tabs" selected="true"/>
    <Option name="tab_b" group="tabs"/>
    <RICHTEXT name="about_text" text="rich"/>
    <ChartCtrlUI name="chart"><Label name="inside_chart"/></ChartCtrlUI>
    <TabLayout name="tabLayout" selectedid="1">
      <VerticalLayout name="page0"/>
      <VerticalLayout name="page1"><Include source="Part.xml"/></VerticalLayout>
      <VerticalLayout name="page2"/>
    </TabLayout>
  </VerticalLayout>
</Window>)";

// Maps "RichText" in any case to a label, and records every tag it is asked about.
class Callback : public IDialogBuilderCallback {
public:
    // The layout spells the tag RICHTEXT, so it is the case-insensitive match that turns
    // about_text into a label. The new control leaves here as a raw pointer and is not deleted by
    // this class.
    CControlUI* CreateControl(LPCTSTR pstrClass) override {
        // Recorded ahead of the match, so tags answered with null are listed too.
        asked.emplace_back(pstrClass);
        if (EqualsNoCase(pstrClass, L"RichText")) {
            return new CLabelUI();
        }
        return nullptr;
    }
    std::vector<std::wstring> asked;
};

class DialogBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.Write(
            "Part.xml",
            "<HorizontalLayout name=\"part\"><Label name=\"part_label\" text=\"inc\"/></HorizontalLayout>");
        CPaintManagerUI::SetResourceType(UILIB_FILE);
        // TempFolder::Write puts its files under a "skin" subfolder, so the resource path has to
        // end there for Part.xml to be found.
        CPaintManagerUI::SetResourcePath((folder_.Path() / "skin").wstring().c_str());
        CDialogBuilder builder;
        CControlUI* root = builder.Create(kLayout, nullptr, &callback_, &manager_);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a missing
        // tree.
        ASSERT_NE(root, nullptr);
        // Find goes through the manager, so the tree has to be attached before a test body starts.
        manager_.AttachDialog(root);
    }

    // The cast is unchecked: T must fit the tag in kLayout, and CControlUI will do where base
    // members are enough. An unknown name gives null.
    template <typename T>
    T* Find(LPCTSTR name) {
        return static_cast<T*>(manager_.FindControl(name));
    }

    // Members are destroyed in reverse order, so the manager goes first, while the callback and
    // the folder still exist.
    duitest::TempFolder folder_;
    Callback callback_;
    CPaintManagerUI manager_;
};

TEST_F(DialogBuilderTest, KnownTagsBuildTheirControlsAndUnknownOnesGoToTheCallback) {
    EXPECT_STREQ(manager_.GetRoot()->GetClass(), L"VerticalLayoutUI");
    EXPECT_STREQ(Find<CControlUI>(L"accept_btn")->GetClass(), L"ButtonUI");
    EXPECT_STREQ(Find<CControlUI>(L"password_edit")->GetClass(), L"EditUI");
    EXPECT_STREQ(Find<CControlUI>(L"tab_a")->GetClass(), L"OptionUI");
    // Only the tags the library lacks were offered, as written.
    EXPECT_EQ(callback_.asked, (std::vector<std::wstring>{L"RICHTEXT", L"ChartCtrlUI"}));
    // Built by the callback, yet its text attribute is applied as for the library's own controls.
    ASSERT_NE(Find<CControlUI>(L"about_text"), nullptr);
    EXPECT_EQ(Find<CControlUI>(L"about_text")->GetText(), L"rich");
    // A tag nobody creates is skipped with what it holds; the rest of the layout stands.
    EXPECT_EQ(Find<CControlUI>(L"chart"), nullptr);
    EXPECT_EQ(Find<CControlUI>(L"inside_chart"), nullptr);
    EXPECT_NE(Find<CControlUI>(L"tabLayout"), nullptr);
    // This label comes from Part.xml through the Include in page1, so included controls are found
    // by name like those written in place.
    EXPECT_EQ(Find<CControlUI>(L"part_label")->GetText(), L"inc");
    EXPECT_EQ(Find<CControlUI>(L"no_such_control"), nullptr);
    EXPECT_EQ(Find<CControlUI>(L""), nullptr);
}

TEST_F(DialogBuilderTest, AttributesAndClassDefaultsReachTheControlState) {
    auto* title = Find<CLabelUI>(L"title");
    EXPECT_EQ(title->GetText(), L"标题");
    EXPECT_EQ(title->GetToolTip(), L"tip");
    EXPECT_EQ(title->GetFont(), 2);
    // Insets list left, top, right, bottom: "5,0,0,0" puts 5 in left, and cancel_btn's "0,12,0,0"
    // puts 12 in top.
    EXPECT_EQ(title->GetTextPadding().left, 5);
    // DT_LEFT is 0, so left alignment shows only as the absence of the other two bits. The mask
    // drops unrelated style flags before the comparison.
    EXPECT_EQ(title->GetTextStyle() & (DT_LEFT | DT_CENTER | DT_RIGHT), DT_CENTER);
    // A color with zero alpha is kept as written and not taken for "no color".
    EXPECT_EQ(title->GetTextColor(), 0x00FFFFFFu);
    EXPECT_EQ(manager_.GetRoot()->GetBkColor(), 0xFFF8F9FAu);

    auto* accept = Find<CButtonUI>(L"accept_btn");
    EXPECT_EQ(accept->GetNormalImage(), L"file='image\\accept.png' corner='5,5,5,5' ");
    EXPECT_EQ(accept->GetFont(), 0) << "the layout's own value wins over the class default";
    // Defaults fill in attribute by attribute: accept_btn brings its own font but no textcolor, so
    // the color still comes from the class default.
    EXPECT_EQ(accept->GetTextColor(), 0xFF010203u);
    auto* cancel = Find<CButtonUI>(L"cancel_btn");
    EXPECT_EQ(cancel->GetFont(), 2);
    EXPECT_EQ(cancel->GetPadding().top, 12);
    EXPECT_EQ(cancel->GetFixedWidth(), 85);
    EXPECT_EQ(cancel->GetFixedHeight(), 54);

    auto* edit = Find<CEditUI>(L"password_edit");
    EXPECT_EQ(edit->GetTipValue(), L"Password");
    EXPECT_TRUE(edit->IsPasswordMode());
    EXPECT_EQ(edit->GetMaxChar(), 16u);

    EXPECT_TRUE(Find<COptionUI>(L"tab_a")->IsSelected());
    EXPECT_FALSE(Find<COptionUI>(L"tab_b")->IsSelected());

    // "selectedid" given before the pages existed shows page 1 only.
    auto* tabs = Find<CTabLayoutUI>(L"tabLayout");
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_FALSE(Find<CControlUI>(L"page0")->IsVisible());
    EXPECT_TRUE(Find<CControlUI>(L"page1")->IsVisible());
    EXPECT_FALSE(Find<CControlUI>(L"page2")->IsVisible());
    EXPECT_TRUE(Find<CControlUI>(L"part_label")->IsVisible());
    // The attribute also works after the build. Going from 1 to 2 hides page1, and the included
    // label inside it stops being visible without being touched itself.
    tabs->SetAttribute(L"selectedid", L"2");
    EXPECT_FALSE(Find<CControlUI>(L"part_label")->IsVisible()) << "hidden with its page";
    EXPECT_TRUE(Find<CControlUI>(L"page2")->IsVisible());

    // The Window element's values land in the manager, not in a control: the root is the
    // VerticalLayout beneath it.
    SIZE size = manager_.GetInitSize();
    EXPECT_EQ(size.cx, 400);
    EXPECT_EQ(size.cy, 300);
    EXPECT_EQ(manager_.GetCaptionRect().bottom, 32);
}

TEST_F(DialogBuilderTest, BrokenLayoutsFailWithAReason) {
    CDialogBuilder builder;
    // Text that starts with markup is parsed as the layout itself, while a plain name, as in the
    // next attempt, is looked up as a file. The builder is reused, and its message belongs to the
    // latest attempt.
    EXPECT_EQ(builder.Create(L"<Window><VerticalLayout>", nullptr, nullptr, nullptr), nullptr);
    EXPECT_NE(builder.GetLastErrorMessage().find(L"layout"), std::wstring::npos);
    EXPECT_EQ(builder.Create(L"NoSuchFile.xml", nullptr, nullptr, nullptr), nullptr);
    EXPECT_NE(builder.GetLastErrorMessage().find(L"NoSuchFile.xml"), std::wstring::npos);
    // Well-formed, but it holds only a font, so there is no control to return as the root.
    EXPECT_EQ(builder.Create(L"<Window><Font id=\"0\" size=\"9\"/></Window>", nullptr, nullptr, nullptr),
              nullptr);
}

TEST_F(DialogBuilderTest, AnItemSkinBuildsIntoAParentAndTheSearchStaysInsideIt) {
    auto* page = Find<CContainerUI>(L"page0");
    CDialogBuilder builder;
    // With page0 as the last argument, Create itself adds the item to that page; the caller does
    // not add it again.
    CControlUI* item = builder.Create(
        L"<ListContainerElement name=\"item\"><Label name=\"item_ctx\"/></ListContainerElement>", nullptr,
        nullptr, &manager_, page);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(page->GetItemAt(0), item);
    EXPECT_EQ(item->GetManager(), &manager_);
    EXPECT_NE(manager_.FindSubControlByName(item, L"item_ctx"), nullptr);
    // The window does have a control named title, but not below item, so null shows that the
    // search does not widen to the whole tree.
    EXPECT_EQ(manager_.FindSubControlByName(item, L"title"), nullptr);
}

TEST(TextMeasurement, FixedAdvanceAndHeightPerFontAtTheWindowsDpi) {
    CPaintManagerUI manager;
    TFontInfo small;
    small.size = 12;
    TFontInfo large;
    large.size = 20;
    // The third argument makes font 0 the default, which the unknown-index row falls back on.
    manager.AddFont(small, 0, true);
    manager.AddFont(large, 2);
    // At 96 dpi a character is half the font size wide and a line as high as the font size: ten
    // digits in size 20 give 10 * 10 = 100 by 20. At 144 dpi both grow by 1.5, to 150 by 30. With
    // two lines the longer one sets the width, 4 * 6 = 24, and the heights add up, 2 * 12 = 24.
    // Empty text has no width but keeps one line's height.
    struct Case {
        int dpi;
        int font;
        const wchar_t* text;
        long cx;
        long cy;
    } cases[] = {
        {96, 2, L"0123456789", 100, 20},  {96, 0, L"abc", 18, 12},
        {96, 7, L"abc", 18, 12},        // unknown index: the default font
        {96, -1, L"ab\ncdef", 24, 24},  // two lines
        {144, 2, L"0123456789", 150, 30}, {96, 2, L"", 0, 20},
    };
    for (const Case& c : cases) {
        manager.SetDPI(c.dpi);
        SIZE size = CRenderEngine::GetTextSize(manager.GetPaintDC(), &manager, c.text, c.font, 0);
        EXPECT_EQ(size.cx, c.cx) << c.dpi << " " << c.font;
        EXPECT_EQ(size.cy, c.cy) << c.dpi << " " << c.font;
    }
    manager.SetDPI(96);
    RECT rc{0, 0, 0, 0};
    // DT_CALCRECT measures into rc instead of drawing. The tags take no room, so abcd in font 2
    // gives 4 * 10 = 40 by 20.
    CRenderEngine::DrawHtmlText(nullptr, &manager, rc, L"{f 2}{a http://x}abcd{/a}{/f}", 0, 2, DT_CALCRECT);
    EXPECT_EQ(rc.right, 40);
    EXPECT_EQ(rc.bottom, 20);
}

}  // namespace

namespace {

TEST(ImageLookup, AScaledVariantOfAnImageIsFoundBesideThePlainFile) {
    duitest::TempFolder folder;
    std::filesystem::path plain = folder.Path() / "vcodeimg1.jpeg";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // lookups.
    std::ofstream(plain) << "plain";
    std::ofstream(folder.Path() / "vcodeimg1@150.jpeg") << "scaled";
    DuiLib::CPaintManagerUI manager;
    std::wstring path = plain.wstring();
    std::wstring scaled = (folder.Path() / "vcodeimg1@150.jpeg").wstring();

    EXPECT_EQ(manager.GetImagePath(path.c_str()), path) << "at 96 dpi the plain file";
    // 144 / 96 is 150 percent, which selects the name with @150 before the extension.
    manager.SetDPI(144);
    EXPECT_EQ(manager.GetImagePath(path.c_str()), scaled);
    // A full image string gives the same answer as the bare path inside its file field.
    EXPECT_EQ(manager.GetImagePath((L"file='" + path + L"' corner='5,5,5,5' ").c_str()), scaled);
    manager.SetDPI(192);
    EXPECT_EQ(manager.GetImagePath(path.c_str()), path) << "no @200 file: the plain one";
}

}  // namespace
