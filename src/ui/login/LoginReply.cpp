/*
 * Checks a member's JSON type before converting it, so a missing or mistyped one gives an empty
 * text or false, not an exception.
 */
#include "ui/login/LoginReply.h"

#include "core/Text.h"

std::wstring ReplyDataText(const Json::Value& object, const char* key) {
    if (!object.isObject() || !object[key].isString())
        return L"";
    return Utf8ToWide(object[key].asString());
}

bool ReadReplyFlag(const Json::Value& value) {
    if (value.isBool())
        return value.asBool();
    if (value.isNumeric())
        return value.asDouble() != 0;
    return false;
}
