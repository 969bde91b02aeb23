/*
 * Keeps two process-wide lists behind one mutex. The recording functions append and trim, the
 * reading functions copy out one browser's entries, and ClearRecords empties both lists under a
 * single lock. Since results are copies, a caller can go through them while other threads keep
 * recording.
 */
#include "cef/detail/Records.h"

#include <deque>
#include <mutex>

namespace cef::detail {
namespace {

// The newest records only: a long-running client gives its pages scripts all day.
constexpr size_t kKept = 4096;

struct Store {
    std::mutex mutex;
    std::deque<ScriptRecord> scripts;
    std::deque<ConsoleRecord> console;
};

template <typename Record>
void Keep(std::deque<Record>& records, Record record) {
    // Appended first and trimmed after: the 4097th record pushes out the oldest, and the list is
    // back at 4096.
    records.push_back(std::move(record));
    if (records.size() > kKept)
        records.pop_front();
}

Store& TheStore() {
    static Store* store = new Store;  // runtime threads may record until the process ends
    return *store;
}

// Call with the store's mutex held. Entries come out oldest first; an unknown browser gives an
// empty vector.
template <typename Record>
std::vector<Record> Of(const std::deque<Record>& all, int browserId) {
    std::vector<Record> out;
    for (const Record& record : all)
        if (record.browserId == browserId)
            out.push_back(record);
    return out;
}

}  // namespace

void RecordScript(ScriptRecord record) {
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    Keep(TheStore().scripts, std::move(record));
}

void RecordConsole(ConsoleRecord record) {
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    Keep(TheStore().console, std::move(record));
}

std::vector<ScriptRecord> RecordedScripts(int browserId) {
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    return Of(TheStore().scripts, browserId);
}

std::vector<ConsoleRecord> RecordedConsole(int browserId) {
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    return Of(TheStore().console, browserId);
}

void ClearRecords() {
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    TheStore().scripts.clear();
    TheStore().console.clear();
}

}  // namespace cef::detail
