/*
 * Checks the type of each member before reading it, since jsoncpp throws on an unsuitable
 * conversion. The object test comes first because indexing an array by name fails too; a missing
 * member reads as null and fails its type test.
 */
#include "ui/dialogs/BackendReply.h"

#include "core/Language.h"
#include "core/Log.h"
#include "core/Text.h"

bool ReadReplyCode(int status, const Json::Value& reply, const char* request, int& code) {
    if (status != 200)
        return false;
    if (!reply.isObject() || !reply["Code"].isInt()) {
        LOGE << request << " reply has no numeric Code: taken as a failed request";
        return false;
    }
    code = reply["Code"].asInt();
    return true;
}

std::wstring ReplyMessage(const Json::Value& reply) {
    if (!reply.isObject() || !reply["Message"].isString())
        return L"";
    return Utf8ToWide(reply["Message"].asString());
}

std::wstring ErrorCodeText(int code, const std::wstring& message) {
    return GetLangString("ErrorCode" + std::to_string(code), message);
}
