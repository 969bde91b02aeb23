/*
 * Listens on a Unix socket, reads JSON lines on a thread of its own and has the main thread run
 * them. Serve accepts one peer at a time and Converse cuts its bytes into lines; Hand parses a
 * line, posts it as a Job to the message-only window and blocks until Procedure, on the main
 * thread, has answered it. The two threads meet in the Job's mutex, in postMutex_, which orders
 * posting against closing, and in the wake_ descriptor, which ends the socket thread. The
 * destructor relies on its order: forbid posts, answer what is queued, wake and join the thread,
 * then release the descriptors and the window.
 */
#include "app/testing/TestSurface.h"

#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>

#include <json/reader.h>

#include "app/testing/SurfaceCommands.h"
#include "core/Log.h"
#include "core/Text.h"
#include "win32/Folders.h"
#include "win32/Message.h"
#include "win32/Window.h"
#include "win32/WindowClass.h"

namespace app_testing {

namespace {

constexpr wchar_t kWindowClass[] = L"HalvoTestSurface";
constexpr UINT kRunJob = WM_APP + 0x7E1;
// A request line longer than this is refused and ends the conversation.
constexpr size_t kMaxLine = 1 << 20;
// How long a command may wait for the main thread (a modal run that is busy, a shut-down).
constexpr auto kAnswerBound = std::chrono::seconds(20);

std::string Folder() {
    return WideToUtf8(win32::folders::Runtime()) + "/test-surface";
}

// The socket's folder exists, is a folder of this user's and only this user's.
bool MakePrivateFolder(const std::string& folder) {
    // mkdir makes only the last level, so the runtime folder must exist already. A folder that is
    // already there is accepted at this point and judged by the checks below.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    // lstat does not follow a symbolic link, so a link put in the folder's place fails S_ISDIR.
    // The chmod narrows a folder that was made earlier with wider rights.
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           chmod(folder.c_str(), 0700) == 0;
}

bool PeerIsThisUser(int socket) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == getuid();
}

bool SendAll(int socket, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes: if 4096 of 10000 go out, the next round starts at
        // offset 4096. MSG_NOSIGNAL makes a peer that hung up an error here instead of a SIGPIPE,
        // which by default ends the process.
        ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// One request on its way to the main thread; shared, so that a late answer has somewhere to go.
struct TestSurface::Job {
    // Written by Hand before the job is posted and only read afterwards, so it needs no lock; the
    // mutex guards `answered` and `answer`.
    Json::Value request;
    std::mutex mutex;
    std::condition_variable done;
    bool answered = false;
    Json::Value answer;

    void Answer(Json::Value value) {
        std::lock_guard<std::mutex> lock(mutex);
        answer = std::move(value);
        answered = true;
        done.notify_all();
    }
};

std::string TestSurface::SocketPath(int pid) {
    return Folder() + "/" + std::to_string(pid) + ".sock";
}

// It starts before the program's log does: what goes wrong here goes to standard error.
TestSurface::TestSurface() {
    WNDCLASSEXW windowClass;
    windowClass.lpfnWndProc = &TestSurface::Procedure;
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);
    window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);

    const std::string folder = Folder();
    path_ = SocketPath(getpid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The >= leaves room for the terminating zero that the memcpy below copies along with the
    // path.
    if (!window_ || !MakePrivateFolder(folder) || path_.size() >= sizeof(address.sun_path)) {
        std::fprintf(stderr, "test surface: no window or private folder for its socket\n");
        return;
    }
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    listening_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    wake_ = eventfd(0, EFD_CLOEXEC);
    // bind fails on a path that exists, even when nobody listens on it any more.
    unlink(path_.c_str());  // left by an earlier process of this id
    // The folder is the user's alone (0700), so nobody else reaches the socket before its chmod.
    const bool bound =
        listening_ >= 0 && bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    if (!bound || wake_ < 0 || chmod(path_.c_str(), 0600) != 0 || listen(listening_, 4) != 0) {
        std::fprintf(stderr, "test surface: cannot listen on %s: %s\n", path_.c_str(), std::strerror(errno));
        if (listening_ >= 0)
            close(listening_);
        listening_ = -1;
        return;
    }
    // The program's termination signals belong to its own watcher: this thread never takes them.
    sigset_t signals, previous;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // A new thread inherits the mask of the thread that creates it, so the signals are blocked
    // before the start and the creator's own mask is put back after it. Blocking them inside Serve
    // would leave a moment in which the new thread could still take one.
    pthread_sigmask(SIG_BLOCK, &signals, &previous);
    thread_ = std::thread([this] { Serve(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

TestSurface::~TestSurface() {
    {
        std::lock_guard<std::mutex> lock(postMutex_);
        closing_ = true;
    }
    // Answers the jobs posted before closing_ was set. Without this the socket thread could sit in
    // Hand, waiting for this very thread, and hold up the join for as long as kAnswerBound.
    DrainJobs();
    if (thread_.joinable()) {
        // Nobody reads the eventfd back, so it stays readable: it ends the poll in Converse and
        // then the one in Serve as well.
        uint64_t one = 1;
        (void)!write(wake_, &one, sizeof(one));
        thread_.join();
    }
    DrainJobs();  // what the thread posted before it saw the end
    if (listening_ >= 0) {
        close(listening_);
        unlink(path_.c_str());
    }
    if (wake_ >= 0)
        close(wake_);
    if (window_)
        DestroyWindow(window_);
}

void TestSurface::DrainJobs() {
    MSG message;
    // The filter takes only kRunJob of this window, so the thread's other messages stay queued and
    // are not dispatched from here.
    while (window_ && PeekMessageW(&message, window_, kRunJob, kRunJob, PM_REMOVE))
        DispatchMessageW(&message);
}

LRESULT CALLBACK TestSurface::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kRunJob)
        return DefWindowProcW(window, message, wParam, lParam);
    // Takes over the heap-allocated shared_ptr that Hand posted and frees it on every way out. The
    // Job itself lives on while Hand still holds its own copy.
    std::unique_ptr<std::shared_ptr<Job>> job(reinterpret_cast<std::shared_ptr<Job>*>(lParam));
    Json::Value answer;
    // An exception must not travel through the window procedure into the message loop, and Hand
    // needs an answer in any case or it waits out its full bound.
    try {
        answer = RunSurfaceCommand((*job)->request);
    } catch (const std::exception& error) {
        answer = Refusal(std::string("the command failed: ") + error.what());
    } catch (...) {
        answer = Refusal("the command failed");
    }
    (*job)->Answer(std::move(answer));
    return 0;
}

void TestSurface::Serve() {
    pollfd watched[2] = {{listening_, POLLIN, 0}, {wake_, POLLIN, 0}};
    for (;;) {
        if (poll(watched, 2, -1) < 0)
            continue;
        if (watched[1].revents & POLLIN)
            return;
        if (!(watched[0].revents & POLLIN))
            continue;
        int peer = accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0)
            continue;
        // The conversation runs right here, so a second peer stays in the listen queue until the
        // first one is done.
        if (PeerIsThisUser(peer))
            Converse(peer);
        else
            LOGW << "test surface: refused a peer of another user";
        close(peer);
    }
}

// One request line after the other until the peer hangs up or the surface closes.
void TestSurface::Converse(int peer) {
    std::string pending;
    char buffer[4096];
    pollfd watched[2] = {{peer, POLLIN, 0}, {wake_, POLLIN, 0}};
    for (;;) {
        size_t end;
        // One read may bring several requests or part of one. From "A\nB\nC" the lines A and B are
        // answered in turn, and "C" stays in `pending` until its newline comes.
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!SendAll(peer, Hand(line) + "\n"))
                return;
        }
        // The loop above has removed the complete lines, so this measures only an unfinished one
        // and keeps a peer that sends no newline from growing the buffer without end.
        if (pending.size() > kMaxLine) {
            SendAll(peer, JsonToString(Refusal("request line too long")) + "\n");
            return;
        }
        if (poll(watched, 2, -1) < 0)
            continue;
        if (watched[1].revents & POLLIN)
            return;
        ssize_t n = recv(peer, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR)
            continue;
        // 0 means that the peer hung up; a last line without its newline is dropped and not run.
        if (n <= 0)
            return;
        pending.append(buffer, static_cast<size_t>(n));
    }
}

std::string TestSurface::Hand(const std::string& line) {
    auto job = std::make_shared<Job>();
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // An array or a bare number is valid JSON too, but the commands look members up by name, which
    // jsoncpp allows only on an object or null.
    if (!reader->parse(line.data(), line.data() + line.size(), &job->request, &errors) ||
        !job->request.isObject())
        return JsonToString(Refusal("not a JSON object"));
    {
        // The check and the post share one lock, so the destructor cannot set closing_ between
        // them: a job is either queued before the flag, where DrainJobs finds it, or refused.
        std::lock_guard<std::mutex> lock(postMutex_);
        if (closing_)
            return JsonToString(Refusal("the program is closing"));
        // A message carries only a plain number, so the shared_ptr travels as a heap pointer. Once
        // the post succeeds it belongs to Procedure; only a failed post leaves it to be deleted
        // here.
        auto* payload = new std::shared_ptr<Job>(job);
        if (!PostMessageW(window_, kRunJob, 0, reinterpret_cast<LPARAM>(payload))) {
            delete payload;
            return JsonToString(Refusal("the program is closing"));
        }
    }
    std::unique_lock<std::mutex> lock(job->mutex);
    // Running out of time does not withdraw the job: the command may still run later, and its
    // answer then goes into a Job that nobody reads. After such an error a test cannot assume that
    // nothing happened.
    if (!job->done.wait_for(lock, kAnswerBound, [&] { return job->answered; }))
        return JsonToString(Refusal("the main thread did not take the command in time"));
    return JsonToString(job->answer);
}

}  // namespace app_testing
