#pragma once
// Pairs the begin ("1") and end ("2") reports of one timed process: both carry the same
// eventSeq. Keys are eventCode, business code and report path; entries are never removed.
// Thread-safe (reader-writer lock: exclusive for a begin, shared for an end).

#include <map>
#include <shared_mutex>
#include <string>

namespace quelt {

class EventSeqStore {
public:
    static EventSeqStore& Instance();

    // "1": a new sequence, stored under `key`; "2": the stored one, or a new one (not
    // stored) when there is none; anything else: a new one, not stored.
    std::string MakeEventSeq(const std::string& eventType, const std::string& key);

private:
    std::shared_mutex mutex_;
    std::map<std::string, std::string> sequences_;
};

// "<eventCode>,<businessCode>,<path without its leading '/'>"
std::string EventSeqKey(const std::string& eventCode, const std::string& businessCode,
                        const std::string& path);

}  // namespace quelt
