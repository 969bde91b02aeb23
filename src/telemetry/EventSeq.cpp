/*
 * Hands out sequence texts made from the current time in milliseconds and remembers the latest
 * begin for each key. A second begin with the same key replaces the first, so later ends pair with
 * the newer one.
 */
#include "telemetry/EventSeq.h"

#include <mutex>

#include "telemetry/Clock.h"

namespace quelt {

namespace {

std::string NewSequence() {
    return UnixMillisText(std::chrono::system_clock::now());
}

}  // namespace

EventSeqStore& EventSeqStore::Instance() {
    static EventSeqStore instance;
    return instance;
}

std::string EventSeqStore::MakeEventSeq(const std::string& eventType, const std::string& key) {
    if (eventType == "1") {
        std::unique_lock<std::shared_mutex> lock(mutex_);
        std::string sequence = NewSequence();
        sequences_[key] = sequence;
        return sequence;
    }
    if (eventType == "2") {
        std::shared_lock<std::shared_mutex> lock(mutex_);
        auto found = sequences_.find(key);
        if (found != sequences_.end())
            return found->second;
    }
    return NewSequence();
}

std::string EventSeqKey(const std::string& eventCode, const std::string& businessCode,
                        const std::string& path) {
    // Only one leading slash is dropped: "E1", "B" and "/sdk/longProcessReport" give
    // "E1,B,sdk/longProcessReport".
    std::string relative = !path.empty() && path[0] == '/' ? path.substr(1) : path;
    return eventCode + "," + businessCode + "," + relative;
}

}  // namespace quelt
