#pragma once
// How a request's end becomes what its callback receives: a received reply (status, reason
// phrase, body) or the failure that stopped it. Pure functions apart from their log lines;
// any thread.
//
//   200 with a JSON object      -> (200, the object, "")
//   200 with anything else      -> (500, null, "NetworkExceptionPleaseCheck" text)
//   502, 504                    -> (status, null, "ErrorCode504" text)
//   any other status            -> (status, null, the reason phrase)
//   time-out, reset or abort    -> (504, null, "ErrorCode504" text)
//   another network failure     -> (500, null, "NetworkExceptionPleaseCheck" text)
//   another library failure     -> (500, null, its display text)
//   anything else               -> (500, null, "NetworkExceptionPleaseCheck" text)

#include <json/value.h>

#include <string>

namespace net {

struct HttpOutcome {
    int status = 500;
    Json::Value reply;
    std::wstring message;
};

// `pathForLog` names the request in log lines (without its query).
HttpOutcome OutcomeOfReply(int status, const std::string& reason, const std::string& body,
                           const std::string& pathForLog);

// Call only inside a catch block: classifies the exception being handled.
HttpOutcome OutcomeOfCurrentException(const std::string& pathForLog);

// The failure outcome used where no reply could be had at all.
HttpOutcome NetworkFailure();

}  // namespace net
