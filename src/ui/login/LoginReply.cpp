#include "ui/login/LoginReply.h"

#include <limits>
#include <stdexcept>

#include "core/Language.h"
#include "core/Text.h"

bool ReadReplyCode(const Json::Value& reply, int& code) {
    if (!reply.isObject() || !reply["Code"].isIntegral())
        return false;
    const Json::Value& value = reply["Code"];
    if (value.isInt()) {
        code = value.asInt();
        return true;
    }
    return false;
}

std::wstring ReplyMessage(const Json::Value& reply) {
    return reply.isObject() ? ReplyDataText(reply, "Message") : L"";
}

std::wstring ReplyDataText(const Json::Value& object, const char* key) {
    if (!object.isObject() || !object[key].isString())
        return L"";
    try {
        return Utf8ToWide(object[key].asString());
    } catch (const std::exception&) {
        return L"";
    }
}

bool ReadReplyFlag(const Json::Value& value) {
    if (value.isBool())
        return value.asBool();
    if (value.isNumeric())
        return value.asDouble() != 0;
    return false;
}

std::wstring ErrorCodeText(int code, const Json::Value& reply) {
    return GetLangString("ErrorCode" + std::to_string(code), ReplyMessage(reply));
}
