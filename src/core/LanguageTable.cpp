/*
 * Reads a language file into a map from key to text and answers lookups from it. Loading goes from
 * a size-limited read through XML parsing to unescaping and conversion of each item. A file that
 * cannot be read or parsed adds nothing, while a bad item is logged and skipped alone. Loading
 * adds to what the map holds, so a caller switching files clears it first.
 */
#include "core/LanguageTable.h"

#include <tinyxml2.h>

#include "core/Log.h"
#include "core/Text.h"
#include "win32/RegularFile.h"

namespace {

// A language file holds some hundreds of short texts; anything near this is none.
constexpr size_t kMaxFileBytes = 4 << 20;

std::string Unescape(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        char next = i + 1 < value.size() ? value[i + 1] : '\0';
        if (value[i] != '\\' || (next != '\\' && next != 'n' && next != 'r' && next != 't')) {
            out += value[i];
            continue;
        }
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : '\\';
        // Skips the character just consumed, so two backslashes followed by n give one backslash
        // and an n, not a line break.
        ++i;
    }
    return out;
}

}  // namespace

void LanguageTable::Load(const std::string& path) {
    win32::files::RegularFileText file = win32::files::ReadRegularFile(path, kMaxFileBytes);
    if (file.refusal == win32::files::FileRefusal::Missing) {
        LOGW << "language file missing: " << path;
        return;
    }
    if (!file) {
        LOGW << "language file " << path << " " << win32::files::DescribeRefusal(file.refusal, kMaxFileBytes)
             << "; not read";
        return;
    }
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(file.bytes.data(), file.bytes.size()) != tinyxml2::XML_SUCCESS) {
        LOGW << "language file not read: " << path << " " << document.ErrorStr();
        return;
    }
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    const tinyxml2::XMLElement* element = root ? root->FirstChildElement("Item") : nullptr;
    // The search starts at the first Item, but later siblings are taken whatever their name,
    // provided they carry both attributes.
    for (; element; element = element->NextSiblingElement()) {
        const char* key = element->Attribute("key");
        const char* value = element->Attribute("value");
        if (!key || !value) {
            LOGW << "language item without key or value on line " << element->GetLineNum();
            continue;
        }
        std::string text = Unescape(value);
        if (!IsValidUtf8(text)) {
            LOGW << "language item on line " << element->GetLineNum() << " is not UTF-8";
            continue;
        }
        try {
            // A key that occurs twice keeps its last text. The strict conversion can throw, and
            // catching that here lets the remaining items load.
            texts_[key] = Utf8ToWideStrict(text);
        } catch (const std::exception& error) {
            LOGW << "language item on line " << element->GetLineNum() << ": " << error.what();
        }
    }
}

// A missing key and an empty text both come back empty; GetLangString() then uses its default for
// either.
std::wstring LanguageTable::Lookup(const std::string& key) const {
    auto found = texts_.find(key);
    return found == texts_.end() ? std::wstring() : found->second;
}
