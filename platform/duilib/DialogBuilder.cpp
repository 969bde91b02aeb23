/*
 * Turns skin XML into a tree of controls. Create loads the source through LoadDocument, gives the
 * attributes of a Window root to the paint manager and lets ParseChildren walk the elements; that
 * method calls itself for nested elements and ParseInclude for other skin documents. Font and
 * Default elements met on the way go to the manager. A failed load leaves its text in lastError_,
 * which Builder writes through a reference, while unusable elements are logged and skipped. With
 * no parent given, the control returned belongs to the caller.
 */
#include "duilib/DialogBuilder.h"

#include <spdlog/spdlog.h>
#include <tinyxml2.h>

#include <cwchar>

#include "duilib/Attributes.h"
#include "duilib/Container.h"
#include "duilib/ControlFactory.h"
#include "duilib/PaintManager.h"
#include "duilib/detail/Utf8.h"

namespace DuiLib {

namespace {

// Counts nested includes, not nested elements. Include elements at depths 0 to 7 are followed and
// one at depth 8 is refused, which ends a skin that includes itself.
constexpr int kMaxIncludeDepth = 8;

// Serves a single Create call. It does not own the callback, the manager or the error string, so
// they must outlive it.
class Builder {
public:
    Builder(IDialogBuilderCallback* callback, CPaintManagerUI* manager, std::wstring& error)
        : callback_(callback), manager_(manager), error_(error) {}

    // Text whose first character is a less-than sign is the XML itself; anything else, even empty
    // text or XML after a blank, is taken as a resource name. Failures are only written to error_,
    // and the callers log them: Create as an error, ParseInclude as a warning.
    bool LoadDocument(const std::wstring& xml, tinyxml2::XMLDocument& doc, const std::string& label) {
        std::string text;
        if (!xml.empty() && xml[0] == L'<') {
            text = detail::ToUtf8(xml);
        } else {
            std::string why;
            if (!CPaintManagerUI::LoadResource(xml, text, &why)) {
                error_ = detail::FromUtf8(why);
                return false;
            }
        }
        if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
            error_ = detail::FromUtf8("layout " + label + ": " +
                                      (doc.ErrorStr() != nullptr ? doc.ErrorStr() : "bad XML"));
            return false;
        }
        if (doc.RootElement() == nullptr) {
            error_ = detail::FromUtf8("layout " + label + ": no root element");
            return false;
        }
        return true;
    }

    // Builds the children of `element` into `parent` (or returns the first control
    // built when there is no parent container).
    CControlUI* ParseChildren(const tinyxml2::XMLElement* element, CControlUI* parent, int depth) {
        CControlUI* first = nullptr;
        for (const tinyxml2::XMLElement* node = element->FirstChildElement(); node != nullptr;
             node = node->NextSiblingElement()) {
            std::wstring tag = detail::FromUtf8(node->Name());
            if (EqualsNoCase(tag, L"Include")) {
                CControlUI* included = ParseInclude(node, parent, depth);
                if (first == nullptr) {
                    first = included;
                }
                continue;
            }
            // Settings are caught before CreateControl and at any depth, so they are not reported
            // as unknown controls even when there is no manager to take them.
            if (IsWindowSetting(tag)) {
                ApplyWindowSetting(tag, node);
                continue;
            }
            // This stands before CreateControl, so a skipped second root allocates nothing and its
            // children are not read.
            if (parent == nullptr && first != nullptr) {
                spdlog::warn("duilib: skin has a second root control <{}>; skipped", node->Name());
                continue;
            }
            CControlUI* control = CreateControl(tag);
            if (control == nullptr) {
                spdlog::warn("duilib: skin tag <{}> is not a control; skipped", node->Name());
                continue;
            }
            // Defaults go first so that the element's own attributes win: a default width of 80
            // followed by an own width of 120 ends at 120. The list is looked up now, so a Default
            // element further down the skin comes too late for this control.
            if (manager_ != nullptr) {
                std::wstring defaults = manager_->GetDefaultAttributeList(tag.c_str());
                if (!defaults.empty()) {
                    control->ApplyAttributeList(defaults.c_str());
                }
            }
            for (const tinyxml2::XMLAttribute* attribute = node->FirstAttribute(); attribute != nullptr;
                 attribute = attribute->Next()) {
                std::wstring name = detail::FromUtf8(attribute->Name());
                std::wstring value = detail::FromUtf8(attribute->Value());
                control->SetAttribute(name.c_str(), value.c_str());
            }
            // Children are built before the control joins its own parent, so the whole subtree is
            // in place when Add is called for its top.
            if (node->FirstChildElement() != nullptr) {
                if (control->GetInterface(L"Container") != nullptr) {
                    ParseChildren(node, control, depth);
                } else {
                    spdlog::warn("duilib: skin tag <{}> holds children but is no container; they are skipped",
                                 node->Name());
                }
            }
            if (parent != nullptr) {
                // GetInterface returns an untyped pointer, so this cast is right only if a class
                // answers "Container" with its CContainerUI pointer.
                auto* container = static_cast<CContainerUI*>(parent->GetInterface(L"Container"));
                if (container == nullptr || !container->Add(control)) {
                    // A refused control has no owner, so it is deleted here. `first` is left
                    // alone, which keeps a dead pointer from being returned.
                    delete control;
                    continue;
                }
            }
            if (first == nullptr) {
                first = control;
            }
        }
        return first;
    }

    // Attribute names are compared exactly, while element tags ignore case, and unknown names are
    // passed over. Only Create calls this, so the attributes of an included document's Window root
    // have no effect.
    void ApplyWindow(const tinyxml2::XMLElement* window) {
        if (manager_ == nullptr) {
            return;
        }
        for (const tinyxml2::XMLAttribute* attribute = window->FirstAttribute(); attribute != nullptr;
             attribute = attribute->Next()) {
            std::wstring name = detail::FromUtf8(attribute->Name());
            std::wstring value = detail::FromUtf8(attribute->Value());
            if (name == L"size") {
                SIZE size = ParseSize(value.c_str());
                manager_->SetInitSize(size.cx, size.cy);
            } else if (name == L"mininfo") {
                SIZE size = ParseSize(value.c_str());
                manager_->SetMinInfo(size.cx, size.cy);
            } else if (name == L"maxinfo") {
                SIZE size = ParseSize(value.c_str());
                manager_->SetMaxInfo(size.cx, size.cy);
            } else if (name == L"caption") {
                manager_->SetCaptionRect(ParseRect(value.c_str()));
            } else if (name == L"sizebox") {
                manager_->SetSizeBox(ParseRect(value.c_str()));
            } else if (name == L"roundcorner") {
                SIZE size = ParseSize(value.c_str());
                manager_->SetRoundCorner(size.cx, size.cy);
            }
        }
    }

private:
    static bool IsWindowSetting(const std::wstring& tag) {
        return EqualsNoCase(tag, L"Font") || EqualsNoCase(tag, L"Default") || EqualsNoCase(tag, L"Image");
    }

    void ApplyWindowSetting(const std::wstring& tag, const tinyxml2::XMLElement* node) {
        if (manager_ == nullptr) {
            return;
        }
        if (EqualsNoCase(tag, L"Font")) {
            TFontInfo font;
            font.name = detail::FromUtf8(node->Attribute("name") != nullptr ? node->Attribute("name") : "");
            font.size = node->IntAttribute("size", 12);
            font.bold = node->BoolAttribute("bold", false);
            font.underline = node->BoolAttribute("underline", false);
            font.italic = node->BoolAttribute("italic", false);
            manager_->AddFont(font, node->IntAttribute("id", -1), node->BoolAttribute("default", false));
        } else if (EqualsNoCase(tag, L"Default")) {
            const char* name = node->Attribute("name");
            const char* value = node->Attribute("value");
            // A Default without a name or a value is dropped without a log line.
            if (name != nullptr && value != nullptr) {
                manager_->AddDefaultAttributeList(detail::FromUtf8(name).c_str(),
                                                  detail::FromUtf8(value).c_str());
            }
        }
        // "Image" declarations need nothing: images are kept as the texts that name them.
    }

    // Built-in tags are tried first, so a callback can add tags but cannot replace "Button" or
    // another one the library has.
    CControlUI* CreateControl(const std::wstring& tag) {
        CControlUI* control = CreateBuiltinControl(tag.c_str());
        if (control == nullptr && callback_ != nullptr) {
            control = callback_->CreateControl(tag.c_str());
        }
        return control;
    }

    CControlUI* ParseInclude(const tinyxml2::XMLElement* node, CControlUI* parent, int depth) {
        const char* source = node->Attribute("source");
        if (source == nullptr || depth >= kMaxIncludeDepth) {
            spdlog::warn("duilib: skin include without source or nested too deep; skipped");
            return nullptr;
        }
        int count = node->IntAttribute("count", 1);
        CControlUI* first = nullptr;
        // Each round loads and parses the document again, so a count of 3 gives three separate
        // sets of controls. A count of 0 or less builds nothing.
        for (int i = 0; i < count; ++i) {
            tinyxml2::XMLDocument doc;
            if (!LoadDocument(detail::FromUtf8(source), doc, source)) {
                spdlog::warn("duilib: skin include {} failed: {}", source, detail::ToUtf8(error_));
                // Copies built in earlier rounds stay in place; only the remaining ones are given
                // up.
                return first;
            }
            const tinyxml2::XMLElement* root = doc.RootElement();
            CControlUI* built = nullptr;
            if (EqualsNoCase(detail::FromUtf8(root->Name()), L"Window")) {
                built = ParseChildren(root, parent, depth + 1);
            } else {
                // A fragment: its root element is a control of its own.
                tinyxml2::XMLDocument holder;
                // ParseChildren reads the children of an element, so the fragment's root has to
                // become a child of something. A tinyxml2 node belongs to its document, hence the
                // deep clone into `holder`. The wrapper's own name is not read.
                tinyxml2::XMLElement* wrapper = holder.NewElement("Include");
                holder.InsertFirstChild(wrapper);
                wrapper->InsertFirstChild(root->DeepClone(&holder));
                built = ParseChildren(wrapper, parent, depth + 1);
            }
            if (first == nullptr) {
                first = built;
            }
        }
        return first;
    }

    IDialogBuilderCallback* callback_;
    CPaintManagerUI* manager_;
    std::wstring& error_;
};

}  // namespace

CControlUI* CDialogBuilder::Create(LPCTSTR xml, LPCTSTR type, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager, CControlUI* parent) {
    (void)type;
    lastError_.clear();
    std::wstring source = xml != nullptr ? xml : L"";
    // The label stands for the source in error texts, so inline XML is not copied into them.
    std::string label = source.empty() || source[0] == L'<' ? std::string("(text)") : detail::ToUtf8(source);
    Builder builder(callback, manager, lastError_);
    tinyxml2::XMLDocument doc;
    if (!builder.LoadDocument(source, doc, label)) {
        spdlog::error("duilib: {}", detail::ToUtf8(lastError_));
        return nullptr;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    CControlUI* built = nullptr;
    if (EqualsNoCase(detail::FromUtf8(root->Name()), L"Window")) {
        // Done before the children are built, so the manager already has the window's sizes and
        // caption when the first control is created.
        builder.ApplyWindow(root);
        built = builder.ParseChildren(root, parent, 0);
    } else {
        // A root other than Window is a control itself, so a skin that is one lone Button element
        // yields that button.
        tinyxml2::XMLDocument holder;
        tinyxml2::XMLElement* wrapper = holder.NewElement("Fragment");
        holder.InsertFirstChild(wrapper);
        wrapper->InsertFirstChild(root->DeepClone(&holder));
        built = builder.ParseChildren(wrapper, parent, 0);
    }
    if (built == nullptr) {
        // A failed include may have left a more exact reason, which is kept in preference to the
        // general text. That text also remains when other controls were built, so a non-empty
        // lastError_ does not mean that Create returned null.
        if (lastError_.empty()) {
            lastError_ = detail::FromUtf8("layout " + label + ": no control in it");
        }
        spdlog::error("duilib: {}", detail::ToUtf8(lastError_));
    }
    return built;
}

}  // namespace DuiLib
