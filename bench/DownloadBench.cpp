// Cloud-recording download throughput on loopback: one file of the test service fetched
// through the file page's download queue and the browser stand-in, as the program fetches it
// (the queue's row in the encrypted store, the stand-in's partial file and its rename,
// progress scripts and status events posted to a main window that this thread pumps, the
// client's log), beside a raw Poco loop (one session, the same GET, the body read in 64 KiB
// pieces and written to a file), one of each in turn, in turn first, over five repetitions.
// The file is 20 MB or 200 MB (the argument). Reports the median of queue/raw throughput
// (goal: at least 0.8) with its smallest and largest, both throughputs in MB/s, and the most
// resident memory that each added while it ran (sampled every 2 ms; goal: the same for both
// sizes, so memory does not grow with the file).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "browser/BrowserRuntime.h"
#include "browser/CefClientHandler.h"
#include "core/GlobalData.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "core/WindowMessages.h"
#include "db/dbhelper.h"
#include "meeting/MeetingServiceMgr.h"
#include "meeting/SDKHelper.h"
#include "meetingsdk/testing/FakeEngine.h"
#include "support/DownloadsEndpoint.h"
#include "support/TempHome.h"
#include "support/TestService.h"
#include "win32/Message.h"
#include "win32/Module.h"
#include "win32/Window.h"
#include "win32/WindowClass.h"
#include "win32/testing/Pump.h"

namespace {

namespace fs = std::filesystem;

// Fetches one file of known size two ways, in pairs, and turns each pair into a throughput ratio.
// main starts one Bench, points g_bench at it for the benchmark function, and stops it once the
// runs are over. Each Run carries the elapsed time, the added memory and whether the full length
// arrived. A queue download is seen to finish only through MainWindow's counter, which changes as
// this thread pumps messages; the raw download simply blocks in its read loop.
constexpr int kRepetitions = 5;
constexpr size_t kPiece = 64u << 10;
constexpr double kMegabyte = 1e6;

double Seconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// Sorts its own copy, so the caller's order stays. The list must not be empty; five values give
// index 2, the true middle, and an even count gives the upper of the two middle ones.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The first two fields of statm are total and resident size, counted in pages, so the first is
// read only to reach the second. 1000 resident pages of 4096 bytes give 4096000.
int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0;
    int64_t resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// The most resident memory the process adds over its level at the start, while it lives.
class MemoryPeak {
public:
    MemoryPeak() : start_(ResidentBytes()), peak_(start_) {
        sampler_ = std::thread([this] {
            while (!stop_.load()) {
                // A separate load and store lose nothing here, since after construction the
                // sampler thread is the only writer.
                peak_.store(std::max(peak_.load(), ResidentBytes()));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~MemoryPeak() { Stop(); }
    // Can be called twice: the destructor's call after an explicit one finds the thread already
    // joined. The last reading covers the time since the latest sample, and the result is never
    // negative because the peak begins at the starting level.
    int64_t Stop() {
        if (sampler_.joinable()) {
            stop_.store(true);
            sampler_.join();
        }
        return std::max(peak_.load(), ResidentBytes()) - start_;
    }

private:
    const int64_t start_;
    std::atomic<int64_t> peak_;
    std::atomic<bool> stop_{false};
    std::thread sampler_;
};

// The main window as the queue reports to it: progress scripts are freed, finished downloads
// counted.
class MainWindow {
public:
    MainWindow() {
        WNDCLASSEXW form{};
        form.lpfnWndProc = &MainWindow::Procedure;
        form.lpszClassName = L"HLVDownloadBenchMain";
        RegisterClassExW(&form);
        window_ =
            CreateWindowExW(0, form.lpszClassName, L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        // Set only after creation, so messages sent while the window is being created find no
        // object and go to DefWindowProcW. The window keeps this address, so the object must stay
        // where it is.
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    HWND Handle() const { return window_; }
    int finished = 0;
    int scripts = 0;

private:
    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && message == WM_UI_RUN_PAGE_JS) {
            // The message hands over a heap string. Not freeing it would leak one per progress
            // script and add to the memory being measured.
            delete reinterpret_cast<std::wstring*>(wParam);
            ++self->scripts;
            return 0;
        }
        if (self && message == WM_UI_DOWNLOAD_STATUS) {
            // The comparison binds before the conditional, so only status 3 with lParam 1 adds
            // one; other statuses are consumed without counting.
            self->finished += wParam == 3 && lParam == 1 ? 1 : 0;
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    HWND window_ = nullptr;
};

class Bench {
public:
    bool Start() {
        folder_ = fs::path(home_.Path()) / "recordings";
        fs::create_directories(folder_);
        if (!hlog::StartLogging() || !dbhelper::GetInstance().initDB())
            return false;
        HLVSDK::testing::Reset();
        gdata::GlobalData& session = gdata::GlobalData::getInstance();
        if (!CSDKHelper::Init())
            return false;
        session.createMeetingServiceMgr();
        if (!session.getMeetingServiceMgr()->Init())
            return false;
        // Makes the engine's recording path the folder in which ThroughTheQueue looks for the
        // finished file.
        HLVSDK::testing::SetRecordingPath(Utf8ToWide(folder_.string()));
        LoginUserInfo user;
        user.UserId = L"u-bench";
        session.setLoginInfo(user);
        session.setMainWnd(main_.Handle());
        // These sizes must cover the benchmark's arguments, as both downloads request
        // Path(megabytes). Megabytes are decimal: 20 gives 20000000 bytes.
        for (int megabytes : {20, 200}) {
            testsupport::DownloadsEndpoint::File file;
            file.size = static_cast<uint64_t>(megabytes) * 1000 * 1000;
            files_.Add(Path(megabytes), file);
        }
        StartBrowserRuntime(GetModuleHandleW(nullptr));
        CefWindowInfo window;
        window.SetAsPopup(nullptr, CefString(L"files"));
        if (!CefBrowserHost::CreateBrowser(window, handler_.get(), CefString("about:blank"),
                                           CefBrowserSettings(), nullptr))
            return false;
        // The handler may learn of its browser only through later messages, so pump until it holds
        // one; Stop and the downloads rely on it.
        return win32::testing::PumpUntil([this] { return handler_->GetBrowser() != nullptr; });
    }

    // Takes things down in roughly the reverse order of Start, pumping until the handler has let
    // go of its browser before the runtime stops.
    void Stop() {
        handler_->CloseBrowser(handler_->GetBrowser(), true);
        win32::testing::PumpUntil([this] { return !handler_->GetBrowser(); });
        StopBrowserRuntime();
        gdata::GlobalData::getInstance().releaseMeetingServiceMgr();
        CSDKHelper::CleanUp();
        dbhelper::GetInstance().CloseDB();
    }

    struct Run {
        double seconds = 0;
        int64_t peakBytes = 0;
        bool whole = false;
    };

    Run ThroughTheQueue(int megabytes) {
        DownloadRecord record;
        record.FileID = "bench-" + std::to_string(megabytes);
        record.FilePath = files_.Url(Path(megabytes));
        record.FileName = record.FileID + ".bin";
        record.FileSize = static_cast<int64_t>(megabytes) * 1000 * 1000;
        record.Status = 0;
        // The counter runs on across downloads, so the wait is for a rise above this value: with 4
        // finished before, it ends at 5.
        const int before = main_.finished;
        Run run;
        MemoryPeak peak;
        const auto start = std::chrono::steady_clock::now();
        handler_->download({record});
        // A download that never reports success ends the wait after five minutes and leaves whole
        // false.
        run.whole =
            win32::testing::PumpUntil([&] { return main_.finished > before; }, std::chrono::minutes(5));
        run.seconds = Seconds(std::chrono::steady_clock::now() - start);
        run.peakBytes = peak.Stop();
        const fs::path written = folder_ / record.FileName;
        // The size is asked for only after a reported finish, because file_size throws when the
        // file is missing.
        run.whole = run.whole && fs::file_size(written) == static_cast<uintmax_t>(record.FileSize);
        fs::remove(written);
        return run;
    }

    Run RawPoco(int megabytes) {
        const fs::path target = folder_ / ("raw-" + std::to_string(megabytes) + ".bin");
        Run run;
        MemoryPeak peak;
        const auto start = std::chrono::steady_clock::now();
        {
            Poco::Net::HTTPClientSession session("127.0.0.1", service_.Port());
            Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, Path(megabytes),
                                           Poco::Net::HTTPMessage::HTTP_1_1);
            session.sendRequest(request);
            Poco::Net::HTTPResponse response;
            std::istream& body = session.receiveResponse(response);
            const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            std::unique_ptr<char[]> buffer(new char[kPiece]);
            int64_t received = 0;
            while (body && fd >= 0) {
                body.read(buffer.get(), kPiece);
                // The last read comes up short and ends the loop, yet its bytes still count:
                // 20000000 bytes are 305 full pieces and one of 11520.
                const ssize_t got = body.gcount();
                // Leaves before the piece is added to received, so a failed or short write shows
                // up as a file that is not whole.
                if (got > 0 && ::write(fd, buffer.get(), static_cast<size_t>(got)) != got)
                    break;
                received += got;
            }
            if (fd >= 0)
                ::close(fd);
            run.whole = received == static_cast<int64_t>(megabytes) * 1000 * 1000;
        }
        run.seconds = Seconds(std::chrono::steady_clock::now() - start);
        run.peakBytes = peak.Stop();
        fs::remove(target);
        return run;
    }

    int Scripts() const { return main_.scripts; }

private:
    static std::string Path(int megabytes) {
        return "/files/recording-" + std::to_string(megabytes) + ".bin";
    }

    testsupport::TempHome home_;
    fs::path folder_;
    MainWindow main_;
    testsupport::TestService service_;
    // Built on service_, so it has to be declared after it.
    testsupport::DownloadsEndpoint files_{service_};
    CefRefPtr<CCefClientHandler> handler_ = new CCefClientHandler;
};

Bench* g_bench = nullptr;

void DownloadBesideRawPoco(benchmark::State& state) {
    const int megabytes = static_cast<int>(state.range(0));
    const double size = megabytes * 1000.0 * 1000.0;
    std::vector<double> ratios, queue, raw;
    int64_t queuePeak = 0;
    int64_t rawPeak = 0;
    bool whole = true;
    const int scriptsBefore = g_bench->Scripts();
    for (auto _ : state) {
        for (int repetition = 0; repetition < kRepetitions; ++repetition) {
            Bench::Run a, b;
            // Odd repetitions run the raw side first, so of five the queue leads three and raw
            // two.
            if (repetition % 2) {
                b = g_bench->RawPoco(megabytes);
                a = g_bench->ThroughTheQueue(megabytes);
            } else {
                a = g_bench->ThroughTheQueue(megabytes);
                b = g_bench->RawPoco(megabytes);
            }
            whole = whole && a.whole && b.whole;
            // Both sides move the same bytes, so the throughput ratio is the inverse ratio of
            // times: raw 0.4 s against queue 0.5 s gives 0.8.
            ratios.push_back(b.seconds / a.seconds);
            queue.push_back(size / a.seconds / kMegabyte);
            raw.push_back(size / b.seconds / kMegabyte);
            // Memory keeps the largest of the repetitions, not the median, so a single growth is
            // not hidden.
            queuePeak = std::max(queuePeak, a.peakBytes);
            rawPeak = std::max(rawPeak, b.peakBytes);
        }
    }
    if (!whole)
        state.SkipWithError("a download did not arrive whole");
    state.counters["ratio"] = Median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["queue_MBps"] = Median(queue);
    state.counters["raw_MBps"] = Median(raw);
    state.counters["queue_peak_MB"] = queuePeak / kMegabyte;
    state.counters["raw_peak_MB"] = rawPeak / kMegabyte;
    // Dividing by kRepetitions alone is right only while the benchmark runs a single iteration.
    state.counters["scripts_per_file"] =
        static_cast<double>(g_bench->Scripts() - scriptsBefore) / kRepetitions;
    state.SetLabel(std::to_string(megabytes) + " MB");
}

}  // namespace

// One iteration, since the function repeats the pairs itself. Each argument needs a file of that
// size registered in Start.
BENCHMARK(DownloadBesideRawPoco)
    ->Arg(20)
    ->Arg(200)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    Bench bench;
    if (!bench.Start()) {
        std::cerr << "the program's set-up failed\n";
        return 1;
    }
    g_bench = &bench;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_bench = nullptr;
    bench.Stop();
    return 0;
}
