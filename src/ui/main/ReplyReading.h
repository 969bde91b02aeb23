#pragma once
// Reading a backend reply on the request's worker thread: a reply counts only with HTTP 200
// and "Code" 0, and a reply that cannot be read (a member of the wrong type) is one log line,
// "<what> error=<reason>" or "<what> unknown error", never an exception out of the callback.
// Any thread; no state.

#include <json/value.h>

#include <exception>
#include <functional>

#include "core/Log.h"

// The reply's "Code" (0 when missing); throws for one that is no number.
inline int ReplyCode(const Json::Value& reply) {
    return reply.get("Code", 0).asInt();
}

// Runs `read`; false, after the log line, when it threw.
inline bool ReadReply(const char* what, const std::function<void()>& read) {
    try {
        read();
        return true;
    } catch (const std::exception& error) {
        LOGE << what << " error=" << error.what();
    } catch (...) {
        LOGE << what << " unknown error";
    }
    return false;
}
