/*
 * Parses page JSON and reads single members out of it with fallbacks instead of errors. The typed
 * readers fetch their value through Member, which answers a shared null for anything absent, and
 * then test the type before converting, so the JSON library is not asked for a conversion it would
 * reject. ForLog parses its own copy of the text and redacts that, leaving the caller's data
 * unchanged.
 */
#include "browser/PageJson.h"

#include <json/reader.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <memory>

#include "core/Redact.h"
#include "core/Text.h"

namespace pagejson {

namespace {

// Returns a reference, either into `object` or to the static null, so the result must not outlive
// `object`. The isObject test comes first because isMember may not be asked of an array or a
// scalar.
const Json::Value& Member(const Json::Value& object, const char* member) {
    static const Json::Value kNull;
    return object.isObject() && object.isMember(member) ? object[member] : kNull;
}

int64_t Clamp(double number) {
    if (!std::isfinite(number))
        return 0;
    if (number >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (number <= -9.2e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(number);
}

}  // namespace

// Skips blanks, takes one sign, then reads digits up to the first other character: " -42px" gives
// -42, while "px42" and a lone "-" give 0.
int64_t LeadingDecimal(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value =
            value > (std::numeric_limits<uint64_t>::max() - 9) / 10 ? value : value * 10 + (text[i] - '0');
    // The cut to the int64_t maximum comes before the cast, so the negation below cannot overflow.
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (value > limit)
        value = limit;
    return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
}

namespace {

// Masks secret members and cuts URL queries, in place.
void Redact(Json::Value& value) {
    // A text counts as a URL when "://" stands anywhere in it, not just near its start.
    if (value.isString()) {
        const std::string text = value.asString();
        if (text.find("://") != std::string::npos)
            value = hlog::RedactUrl(text);
        return;
    }
    if (value.isArray()) {
        for (Json::Value& element : value)
            Redact(element);
        return;
    }
    if (!value.isObject())
        return;
    // getMemberNames returns a copy of the names, so members can be replaced during the loop.
    for (const std::string& name : value.getMemberNames()) {
        // RedactSecrets masks the value after a secret name; a member alone shows whether
        // its name is one.
        const std::string probe = name + "=x";
        // A secret name masks its whole value, even an object or array, without descending into
        // it.
        if (hlog::RedactSecrets(probe) != probe)
            value[name] = "***";
        else
            Redact(value[name]);
    }
}

}  // namespace

// `root` is reset first, so empty text leaves null and not the caller's earlier value. A bare
// scalar such as 5 also parses; the readers then find no members in it.
bool Parse(const std::string& text, Json::Value& root) {
    root = Json::Value();
    if (text.empty())
        return false;
    try {
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors))
            return false;
    } catch (const std::exception&) {
        return false;  // nesting beyond the reader's limit
    }
    return !root.isNull();
}

// Any nonzero number counts as true, 0.5 included; the text "true" does not.
bool Bool(const Json::Value& object, const char* member) {
    const Json::Value& value = Member(object, member);
    if (value.isBool())
        return value.asBool();
    return value.isNumeric() && value.asDouble() != 0;
}

int32_t Int(const Json::Value& object, const char* member) {
    return static_cast<int32_t>(Int64(object, member));
}

// Fractions are cut toward zero, so 2.7 reads as 2, and an unsigned value above the int64_t range
// becomes the maximum.
int64_t Int64(const Json::Value& object, const char* member) {
    const Json::Value& value = Member(object, member);
    if (value.isInt64())
        return value.asInt64();
    return value.isNumeric() ? Clamp(value.asDouble()) : 0;
}

// The unsigned test serves values above the int64_t maximum. Fractions, booleans, arrays and
// objects give empty text.
std::string Text(const Json::Value& object, const char* member) {
    const Json::Value& value = Member(object, member);
    if (value.isString())
        return value.asString();
    if (value.isInt64())
        return std::to_string(value.asInt64());
    if (value.isUInt64())
        return std::to_string(value.asUInt64());
    return std::string();
}

int64_t DecimalText(const Json::Value& object, const char* member) {
    const Json::Value& value = Member(object, member);
    return value.isString() ? LeadingDecimal(value.asString()) : Int64(object, member);
}

// The text "null" is refused by Parse too and logs as "(no JSON, 4 bytes)".
std::string ForLog(const std::string& text) {
    Json::Value root;
    if (!Parse(text, root))
        return text.empty() ? std::string() : "(no JSON, " + std::to_string(text.size()) + " bytes)";
    Redact(root);
    return JsonToString(root);
}

}  // namespace pagejson
