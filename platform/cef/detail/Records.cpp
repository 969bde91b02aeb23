#include "cef/detail/Records.h"

#include <mutex>

namespace cef::detail {
namespace {

struct Store {
    std::mutex mutex;
    std::vector<ScriptRecord> scripts;
    std::vector<ConsoleRecord> console;
};

Store& TheStore() {
    static Store* store = new Store;  // runtime threads may record until the process ends
    return *store;
}

template <typename Record>
std::vector<Record> Of(const std::vector<Record>& all, int browserId) {
    std::vector<Record> out;
    for (const Record& record : all)
        if (record.browserId == browserId)
            out.push_back(record);
    return out;
}

}  // namespace

void RecordScript(ScriptRecord record) {
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    TheStore().scripts.push_back(std::move(record));
}

void RecordConsole(ConsoleRecord record) {
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    TheStore().console.push_back(std::move(record));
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
