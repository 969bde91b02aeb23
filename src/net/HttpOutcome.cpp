#include "net/HttpOutcome.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>
#include <json/reader.h>

#include <exception>
#include <memory>

#include "core/Language.h"
#include "core/Log.h"
#include "core/Text.h"

namespace net {
namespace {

HttpOutcome Failure(int status, std::wstring message) {
    HttpOutcome outcome;
    outcome.status = status;
    outcome.message = std::move(message);
    return outcome;
}

std::wstring GatewayText() {
    return GetLangString("ErrorCode504", L"网络请求超时，请稍后重试");
}

std::wstring BusyText() {
    return GetLangString("ErrorCode504", L"系统繁忙，请稍后重试");
}

// Comments are allowed; nesting is bounded by the reader's stack limit, which it reports by
// throwing.
bool ParseJson(const std::string& body, Json::Value& value) {
    try {
        // A reader per thread, made once (making one costs more than reading a reply); each
        // parse starts it afresh, also after one that threw.
        thread_local const std::unique_ptr<Json::CharReader> reader(
            Json::CharReaderBuilder().newCharReader());
        std::string errors;
        return reader->parse(body.data(), body.data() + body.size(), &value, &errors);
    } catch (const std::exception&) {
        return false;
    }
}

std::wstring DisplayText(const Poco::Exception& error) {
    try {
        return Utf8ToWide(error.displayText());
    } catch (const std::exception&) {
        return NetworkFailure().message;
    }
}

}  // namespace

HttpOutcome NetworkFailure() {
    return Failure(500, GetLangString("NetworkExceptionPleaseCheck", L"网络异常,请检查网络"));
}

HttpOutcome OutcomeOfReply(int status, const std::string& reason, const std::string& body,
                           const std::string& pathForLog) {
    if (status == 200) {
        HttpOutcome outcome;
        // The backend answers with an object; anything else (a gateway's HTML page, an empty
        // body, a bare null) would read as success to a caller that looks at "Code".
        if (ParseJson(body, outcome.reply) && outcome.reply.isObject()) {
            outcome.status = 200;
            return outcome;
        }
        LOGE << "HttpRequest Asyn PostAsyn url=" << pathForLog << ", json reader error";
        return NetworkFailure();
    }
    if (status == 502 || status == 504)
        return Failure(status, GatewayText());
    LOGI << "Http Asyn Response url = " << pathForLog << " statusCode=" << status << ", content=" << reason;
    return Failure(status, Utf8ToWideViaAnsi(reason));
}

HttpOutcome OutcomeOfCurrentException(const std::string& pathForLog) {
    try {
        throw;
    } catch (const Poco::TimeoutException& error) {
        LOGE << "HttpRequest Asyn PostAsyn url=" << pathForLog << ",httpError=" << error.displayText();
        return Failure(504, BusyText());
    } catch (const Poco::Net::ConnectionResetException& error) {
        LOGE << "HttpRequest Asyn PostAsyn url=" << pathForLog << ",httpError=" << error.displayText();
        return Failure(504, BusyText());
    } catch (const Poco::Net::ConnectionAbortedException& error) {
        LOGE << "HttpRequest Asyn PostAsyn url=" << pathForLog << ",httpError=" << error.displayText();
        return Failure(504, BusyText());
    } catch (const Poco::Net::NetException& error) {
        LOGE << "HttpRequest Asyn PostAsyn url=" << pathForLog << ",httpError=" << error.displayText();
        return NetworkFailure();
    } catch (const Poco::Exception& error) {
        LOGE << "HttpRequest Asyn PostAsyn url=" << pathForLog << ",error=" << error.displayText();
        return Failure(500, DisplayText(error));
    } catch (...) {
        LOGE << "post unkuown error";
        return NetworkFailure();
    }
}

}  // namespace net
