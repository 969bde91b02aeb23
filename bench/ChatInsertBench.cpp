// 10000 chat-line inserts through dbhelper beside the same inserts made with raw SQLite calls
// (prepare, bind, step, finalize per line) on the same library, key and open flags, in one run.
// Both write the same encrypted table in files of their own; the store logs as it does in the
// program (to a rotating file). Prints both rates and their ratio.
//
//   build/bench/db_chat_insert_bench                 (files in /dev/shm)
//   TMPDIR=/var/tmp build/bench/db_chat_insert_bench (files on a disk)

#include <benchmark/benchmark.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "core/HiddenValues.h"
#include "db/dbhelper.h"
#include "support/ScratchHome.h"

namespace {

constexpr int kLines = 10000;
const std::string kFrom = "张三";
const std::string kTo = "李四";
const std::string kContent = "大家好，今天的会议现在开始 / the meeting starts now";

testsupport::ScratchHome* g_home = nullptr;

void DbhelperInserts(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(g_home->Root() / "data");
        auto store = std::make_unique<dbhelper>();
        store->initDB();
        state.ResumeTiming();

        for (int i = 0; i < kLines; ++i) {
            if (!store->updateChatMsg(1714550400 + i / 4, kFrom, kTo, kContent))
                state.SkipWithError("insert failed");
        }

        state.PauseTiming();
        store->CloseDB();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void RawPreparedInserts(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::filesystem::path folder = g_home->Root() / "raw";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        sqlite3* db = nullptr;
        sqlite3_open_v2((folder / "chatdata.db").c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
        const std::string key = hidden::DatabaseKey();
        sqlite3_key(db, key.data(), static_cast<int>(key.size()));
        sqlite3_exec(
            db,
            "CREATE TABLE IF NOT EXISTS ChatMsg(Id INTEGER PRIMARY KEY AUTOINCREMENT, TimeStamp INTEGER, "
            "FromName TEXT, ToName TEXT, ContentText TEXT);"
            "CREATE INDEX IF NOT EXISTS chattimeindex ON ChatMsg(TimeStamp)",
            nullptr, nullptr, nullptr);
        state.ResumeTiming();

        for (int i = 0; i < kLines; ++i) {
            sqlite3_stmt* insert = nullptr;
            sqlite3_prepare_v2(
                db, "Insert INTO ChatMsg(TimeStamp,FromName,ToName,ContentText) VALUES (?, ?, ?, ?);", -1,
                &insert, nullptr);
            sqlite3_bind_int64(insert, 1, 1714550400 + i / 4);
            sqlite3_bind_text(insert, 2, kFrom.data(), static_cast<int>(kFrom.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, kTo.data(), static_cast<int>(kTo.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, kContent.data(), static_cast<int>(kContent.size()),
                              SQLITE_TRANSIENT);
            if (sqlite3_step(insert) != SQLITE_DONE)
                state.SkipWithError("insert failed");
            sqlite3_finalize(insert);
        }

        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

// Keeps the rates of each kind of run beside the console output.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto items = run.counters.find("items_per_second");
            if (items == run.counters.end())
                continue;
            const std::string& name = run.run_name.function_name;
            rates[name.substr(0, name.find('/'))].push_back(items->second.value);
        }
    }
    std::map<std::string, std::vector<double>> rates;
};

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each line costs a commit, so the disk sets the pace: the two kinds take turns, three
// rounds each, and the medians are compared.
constexpr int kRounds = 3;

}  // namespace

int main(int argc, char** argv) {
    // The comparison is of the two code paths, not of the disk: on a shared disk the commit
    // of every line varies by more than the whole difference. $TMPDIR still chooses.
    if (!std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm"))
        setenv("TMPDIR", "/dev/shm", 1);
    testsupport::ScratchHome home;
    std::printf("files in %s\n", home.Root().c_str());
    g_home = &home;
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>((home.Root() / "bench.log").string(),
                                                                       1000000, 5);
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("bench", sink));

    for (int round = 1; round <= kRounds; ++round) {
        const std::string suffix = "/round:" + std::to_string(round);
        for (auto [name, function] : {std::pair{"RawPreparedInserts", &RawPreparedInserts},
                                      std::pair{"DbhelperInserts", &DbhelperInserts}})
            benchmark::RegisterBenchmark((name + suffix).c_str(), function)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double raw = Median(reporter.rates["RawPreparedInserts"]);
    const double store = Median(reporter.rates["DbhelperInserts"]);
    if (raw > 0 && store > 0) {
        std::printf("raw prepared inserts: %.0f lines/s (median of %d)\n", raw, kRounds);
        std::printf("dbhelper inserts:     %.0f lines/s (median of %d)\n", store, kRounds);
        std::printf("ratio dbhelper/raw:   %.2f (goal >= 0.80)\n", store / raw);
    }
    spdlog::shutdown();
    return 0;
}
