/*
 * Turns the text of an IM message into a JSON value and reads typed members from it. The readers
 * share one lookup that yields JSON null for a missing member, so defaults come from converting
 * null, while a wrong type throws from the conversion. The same readers supply the check-in list
 * text, so a badly typed member stops that text from being produced at all.
 */
#include "ui/main/ImMessage.h"

#include <json/reader.h>

#include <memory>

#include "core/Redact.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"

namespace immsg {
namespace {

constexpr int64_t kSendTimeZoneSeconds = 8 * 3600;

const Json::Value& Member(const Json::Value& message, const char* key) {
    // A static null, so the returned reference stays valid after the call. The lookup uses find(),
    // which does not add the key to the message.
    static const Json::Value none;
    if (!message.isObject())
        return none;
    const Json::Value* value = message.find(key, key + std::char_traits<char>::length(key));
    return value != nullptr ? *value : none;
}

// A text as a JSON string, escaped.
std::string Quoted(const std::string& text) {
    return JsonToString(Json::Value(text));
}

}  // namespace

bool Parse(const std::wstring& text, Json::Value& message) {
    std::string utf8;
    try {
        utf8 = WideToUtf8(text);
    } catch (...) {
        return false;
    }
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // Emptied before parsing, so nothing from an earlier message can remain in the caller's value.
    message = Json::Value();
    if (!reader->parse(utf8.data(), utf8.data() + utf8.size(), &message, nullptr))
        return false;
    return !message.isNull();
}

std::string Utf8(const Json::Value& message, const char* key) {
    const Json::Value& value = Member(message, key);
    return value.isNull() ? std::string() : value.asString();
}

std::wstring Text(const Json::Value& message, const char* key) {
    return Utf8ToWide(Utf8(message, key));
}

std::wstring StringOnly(const Json::Value& message, const char* key) {
    const Json::Value& value = Member(message, key);
    // A numeric 12 gives "" here, where Text() would give "12", and an object or array gives ""
    // instead of throwing.
    return value.isString() ? Utf8ToWide(value.asString()) : std::wstring();
}

int Int(const Json::Value& message, const char* key) {
    return Member(message, key).asInt();
}

int64_t Int64(const Json::Value& message, const char* key) {
    return Member(message, key).asInt64();
}

bool Bool(const Json::Value& message, const char* key) {
    return Member(message, key).asBool();
}

double AgeSeconds(const std::string& sendTime, std::time_t now) {
    std::tm fields{};
    gmtime_r(&now, &fields);
    fields.tm_isdst = 0;
    // Both times are read as local time, so the machine's zone cancels out. At 12:00:00 UTC the
    // fields say 12:00:00; a SendTime of 19:59:30 less eight hours is 11:59:30, and the age is 30
    // seconds.
    const std::time_t composed = std::mktime(&fields);
    return static_cast<double>(static_cast<int64_t>(composed) -
                               (ParseDateTime(sendTime) - kSendTimeZoneSeconds));
}

std::wstring ForLog(const std::wstring& text) {
    return hlog::RedactSecrets(text);
}

std::wstring SignInListText(const Json::Value& message) {
    // Built by hand because Json::Value keeps its members sorted by name, which would lose the
    // order the page expects.
    std::string text = "{\"Action\": 36, \"Details\": [";
    const Json::Value& details = Member(message, "Details");
    if (details.isArray()) {
        for (Json::ArrayIndex i = 0; i < details.size(); ++i) {
            if (i > 0)
                text += ",";
            text += "{\"UserName\":" + Quoted(Utf8(details[i], "UserName")) +
                    ",\"Mobile\":" + Quoted(Utf8(details[i], "Mobile")) + "}";
        }
    }
    text += "]";
    text += ",\"MeetingId\":" + Quoted(Utf8(message, "MeetingId"));
    // The meeting number is written as a quoted string, unlike the times, mode and order number
    // that follow as plain numbers.
    text += ",\"MeetingNo\":\"" + std::to_string(Int64(message, "MeetingNo")) + "\"";
    text += ",\"StartSignInTime\":" + std::to_string(Int64(message, "StartSignInTime"));
    text += ",\"EndSignInTime\":" + std::to_string(Int64(message, "EndSignInTime"));
    text += ",\"Mode\":" + std::to_string(Int(message, "Mode"));
    text += ",\"OrderNum\":" + std::to_string(Int(message, "OrderNum"));
    for (const char* key : {"Id", "SendTime", "UTCSendTime", "from"})
        text += std::string(",\"") + key + "\":" + Quoted(Utf8(message, key));
    text += "}";
    return Utf8ToWide(text);
}

}  // namespace immsg
