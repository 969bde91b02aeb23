// Windows of the user's other processes over per-process Unix sockets: the look-up behind
// win32/RemoteWindows.h (the asking side) and the listener that answers for this process's
// own windows (the serving side). See win32/CrossProcessWindows.h.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spdlog/spdlog.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "win32/Activation.h"
#include "win32/CrossProcessWindows.h"
#include "win32/Error.h"
#include "win32/Folders.h"
#include "win32/Message.h"
#include "win32/RemoteWindows.h"
#include "win32/Window.h"
#include "win32/WindowClass.h"
#include "win32/WindowPlacement.h"
#include "win32/detail/PeerCheck.h"
#include "win32/detail/WindowWire.h"
#include "win32/internal/Encoding.h"

using win32::detail::WireOp;
using win32::detail::WireReply;
using win32::detail::WireRequest;

namespace {

constexpr int64_t kFindBoundMs = 300;        // per process asked
constexpr int64_t kCallBoundMs = 500;        // IsWindow, PostMessageW, ShowWindow, SetForegroundWindow
// Replaces INFINITE, so that a hung peer cannot block the sender for ever.
constexpr int64_t kEndlessSendCapMs = 5000;  // SendMessageW
// Added by the asking side alone; the serving side works to the deadline itself.
constexpr int64_t kReplyGraceMs = 50;        // for the reply to travel after the deadline
constexpr int kRequestArrivalMs = 1000;      // a connected peer must send its request this soon

// Messages of the serving side's own message-only window, which runs the calls that must
// happen on the windows' thread.
constexpr UINT kAgentShow = WM_USER + 1;
constexpr UINT kAgentForeground = WM_USER + 2;
constexpr wchar_t kAgentClass[] = L"HalvoCrossProcessAgent";

// Atomic because the listener's thread and the asking threads both read it.
std::atomic<bool> g_foreignPeers{false};

// On Linux the steady clock is common to all processes of the machine, so a deadline taken here
// can travel in a request and be compared by the peer.
int64_t SteadyNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Never negative, since poll would take a negative time as waiting without end.
int RemainingMs(int64_t deadlineMs) {
    int64_t left = deadlineMs - SteadyNowMs();
    return left <= 0 ? 0 : static_cast<int>(left);
}

// Only this user may enter the folder. mkdir makes one level, so the runtime folder must exist
// already. An empty result means failure, and callers test for it.
std::string SocketFolder() {
    std::string folder = win32::internal::ToUtf8(win32::folders::Runtime()) + "/windows";
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    return folder;
}

// The name carries the process id, which Peers reads back.
std::string SocketPath(const std::string& folder, pid_t id) {
    return folder + "/" + std::to_string(id) + ".sock";
}

// False when the path and its terminator do not fit; Linux has room for 108 bytes, so 107
// characters are the most.
bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The peer runs as this user. A test may make every peer look foreign.
bool PeerIsThisUser(int socket) {
    // The kernel supplies these credentials, not the peer. If they cannot be read, the peer counts
    // as foreign.
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return !g_foreignPeers.load() && credentials.uid == getuid();
}

// Zero milliseconds only tests for data already there. A time-out and an error both give false.
bool WaitReadable(int socket, int milliseconds) {
    pollfd ready{socket, POLLIN, 0};
    int result;
    do {
        result = poll(&ready, 1, milliseconds);
    } while (result < 0 && errno == EINTR);
    return result == 1 && (ready.revents & POLLIN);
}

// One datagram, or nothing when it does not come in time or is larger than a packet may be.
bool ReceivePacket(int socket, int milliseconds, std::string& packet) {
    if (!WaitReadable(socket, milliseconds))
        return false;
    packet.resize(win32::detail::kWireMaxPacket);
    // With MSG_TRUNC the result is the packet's real length even when it exceeds the buffer, so an
    // oversized packet is refused instead of decoded cut short. Zero means that the peer has
    // closed.
    ssize_t length = recv(socket, packet.data(), packet.size(), MSG_TRUNC);
    if (length <= 0 || static_cast<size_t>(length) > packet.size())
        return false;
    packet.resize(static_cast<size_t>(length));
    return true;
}

// MSG_NOSIGNAL turns a closed peer into a plain failure instead of a SIGPIPE that could end the
// process.
bool SendPacket(int socket, const std::string& packet) {
    return send(socket, packet.data(), packet.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(packet.size());
}

// --- The asking side -------------------------------------------------------------------

class SocketRemoteWindows : public win32::RemoteWindows {
public:
    HWND Find(LPCWSTR className, LPCWSTR windowName) override {
        // A class given by its atom names nothing in another process.
        if (className && reinterpret_cast<uintptr_t>(className) < 0x10000)
            return nullptr;
        std::string folder = SocketFolder();
        if (folder.empty())
            return nullptr;
        WireRequest request;
        request.op = WireOp::Find;
        // A null name stays unset and matches anything; an empty one is sent and must match as
        // empty.
        if (className)
            request.className = win32::internal::ToUtf8(className);
        if (windowName)
            request.windowName = win32::internal::ToUtf8(windowName);
        for (pid_t peer : Peers(folder)) {
            request.deadlineMs = SteadyNowMs() + kFindBoundMs;
            WireReply reply;
            if (Exchange(folder, peer, request, reply) && reply.ok && reply.result)
                return HandleFor(peer, reply.result);
        }
        return nullptr;
    }

    // Also false when the peer is gone or does not answer in time.
    bool IsWindow(HWND window) override {
        WireRequest request;
        request.op = WireOp::IsWindow;
        WireReply reply;
        return Call(window, request, kCallBoundMs, reply) && reply.result != 0;
    }

    // True once the peer has queued the message. One that TravelsAcrossProcesses does not admit
    // comes back as ERROR_ACCESS_DENIED.
    bool Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        WireRequest request;
        request.op = WireOp::Post;
        request.message = message;
        request.wParam = wParam;
        request.lParam = lParam;
        WireReply reply;
        return Call(window, request, kCallBoundMs, reply);
    }

    bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
              DWORD_PTR* result) override {
        WireRequest request;
        request.op = WireOp::Send;
        request.message = message;
        request.wParam = wParam;
        request.lParam = lParam;
        request.flags = flags;
        // The record's pointer means nothing in another process, so its bytes are copied into the
        // request and lParam is cleared; the peer builds a record of its own around them.
        if (message == WM_COPYDATA && lParam) {
            const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            // Refused before copying: too many bytes for the wire, or a size without a pointer.
            if (record->cbData > win32::detail::kWireMaxCopyBytes || (record->cbData && !record->lpData)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return false;
            }
            request.hasCopyData = true;
            request.copyTag = record->dwData;
            request.copyBytes.assign(static_cast<const char*>(record->lpData), record->cbData);
            request.lParam = 0;
        }
        WireReply reply;
        int64_t bound = timeout == INFINITE ? kEndlessSendCapMs : static_cast<int64_t>(timeout);
        if (!Call(window, request, bound, reply))
            return false;
        if (result)
            *result = static_cast<DWORD_PTR>(reply.result);
        return true;
    }

    // False by itself is no failure: a window that was hidden before gives false as well.
    bool Show(HWND window, int command) override {
        WireRequest request;
        request.op = WireOp::Show;
        request.command = command;
        WireReply reply;
        return Call(window, request, kCallBoundMs, reply) && reply.result != 0;  // the earlier visibility
    }

    bool SetForeground(HWND window) override {
        WireRequest request;
        request.op = WireOp::Foreground;
        WireReply reply;
        return Call(window, request, kCallBoundMs, reply) && reply.result != 0;
    }

private:
    // `window` is the handle value in the other process and has meaning only together with
    // `process`.
    struct Target {
        pid_t process = 0;
        uint64_t window = 0;
    };

    // The sharing processes other than this one, from the socket names.
    static std::vector<pid_t> Peers(const std::string& folder) {
        std::vector<pid_t> peers;
        DIR* listing = opendir(folder.c_str());
        if (!listing)
            return peers;
        while (dirent* item = readdir(listing)) {
            char* end = nullptr;
            // The number must be followed by exactly .sock: 123.sock gives 123, while "." and
            // 12x.sock are passed over, as is this process's own socket.
            long id = std::strtol(item->d_name, &end, 10);
            if (id > 0 && end && std::strcmp(end, ".sock") == 0 && id != getpid())
                peers.push_back(static_cast<pid_t>(id));
        }
        closedir(listing);
        return peers;
    }

    // One handle value per remote window, reserved in this process's table.
    HWND HandleFor(pid_t process, uint64_t window) {
        // A remote window found again gets the same handle, so callers can compare handles.
        // Entries stay for the life of the object. The window table is locked inside this lock, so
        // code holding the table's lock must not call in here.
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [handle, target] : targets_)
            if (target.process == process && target.window == window)
                return handle;
        HWND handle = win32::ReserveWindowHandle();
        targets_[handle] = Target{process, window};
        return handle;
    }

    bool Call(HWND window, WireRequest& request, int64_t boundMs, WireReply& reply) {
        Target target;
        {
            // The target is copied out and the lock released before the exchange, so a slow peer
            // does not hold up calls to others.
            std::lock_guard<std::mutex> lock(mutex_);
            auto found = targets_.find(window);
            if (found == targets_.end())
                return false;
            target = found->second;
        }
        std::string folder = SocketFolder();
        request.window = target.window;
        request.deadlineMs = SteadyNowMs() + boundMs;
        if (!Exchange(folder, target.process, request, reply)) {
            SetLastError(ERROR_TIMEOUT);
            return false;
        }
        if (!reply.ok)
            SetLastError(reply.error);
        return reply.ok;
    }

    // One request and its reply; false when the peer cannot be reached, is not this user, or
    // does not answer by the request's deadline.
    static bool Exchange(const std::string& folder, pid_t peer, const WireRequest& request,
                         WireReply& reply) {
        sockaddr_un address;
        const std::string path = SocketPath(folder, peer);
        if (folder.empty() || !FillAddress(path, address))
            return false;
        // Non-blocking, so that connect fails at once when the peer's queue is full instead of
        // waiting past the deadline.
        int socket = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (socket < 0)
            return false;
        bool answered = false;
        // Signal 0 only tests whether the process exists. The socket file is removed only when it
        // does not, so a live process that is not listening yet keeps its file.
        if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            // A socket left behind by a process that is gone.
            if ((errno == ECONNREFUSED || errno == ENOENT) && kill(peer, 0) != 0 && errno == ESRCH)
                unlink(path.c_str());
        } else if (!PeerIsThisUser(socket)) {
            // The peer's user is checked before anything is sent, so names and copied data do not
            // reach another user's process.
            spdlog::warn("window socket of process {} belongs to another user: not asked", peer);
        } else if (SendPacket(socket, win32::detail::EncodeRequest(request))) {
            std::string packet;
            // With a bound of 500 ms the wait is up to 550 ms, which lets a time-out reported by
            // the peer still arrive.
            int wait = RemainingMs(request.deadlineMs + kReplyGraceMs);
            if (ReceivePacket(socket, wait, packet)) {
                auto decoded = win32::detail::DecodeReply(packet);
                if (decoded) {
                    reply = *decoded;
                    answered = true;
                }
            }
        }
        close(socket);
        return answered;
    }

    // Guards `targets_`.
    std::mutex mutex_;
    std::map<HWND, Target> targets_;
};

// --- The serving side ------------------------------------------------------------------

bool IsOwnWindow(HWND window) {
    // The handle is a number sent by another process and may name nothing here, so Carry tests it
    // before acting on a window.
    DWORD process = 0;
    return window && GetWindowThreadProcessId(window, &process) != 0 &&
           process == static_cast<DWORD>(getpid());
}

// Carries the search into MatchWindow and the result back through the LPARAM of EnumWindows. The
// flags tell "any" from an empty name.
struct FindQuery {
    std::wstring className;
    bool anyClass = true;
    std::wstring windowName;
    bool anyName = true;
    HWND found = nullptr;
};

// Only this process's windows: FindWindowW itself would go on to ask other processes.
BOOL CALLBACK MatchWindow(HWND window, LPARAM lParam) {
    auto* query = reinterpret_cast<FindQuery*>(lParam);
    if (!query->anyClass) {
        wchar_t name[256] = {};
        GetClassNameW(window, name, 256);
        // Class names compare without regard to case.
        if (wcscasecmp(name, query->className.c_str()) != 0)
            return TRUE;
    }
    if (!query->anyName) {
        // One character more for the terminator that the call writes; the text is then cut to the
        // length returned, since a trailing zero would make the comparison fail.
        std::wstring title(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
        title.resize(
            static_cast<size_t>(GetWindowTextW(window, title.data(), static_cast<int>(title.size()))));
        if (title != query->windowName)
            return TRUE;
    }
    // FALSE ends the enumeration, so the first match wins.
    query->found = window;
    return FALSE;
}

// Messages whose parameters hold no pointer into the sender's memory; nothing else may come
// from another process (a handler would free or read whatever the value pointed at).
bool TravelsAcrossProcesses(UINT message, bool withCopyData) {
    return message == WM_NULL || message == WM_CLOSE || (message == WM_COPYDATA && withCopyData);
}

// Runs on the thread that created the agent window, which brings calls from the listener's thread
// over to the windows' thread. wParam is the window to act on and lParam the show command; the
// return value becomes the reply's result.
LRESULT CALLBACK AgentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kAgentShow:
            return ShowWindow(reinterpret_cast<HWND>(wParam), static_cast<int>(lParam));
        case kAgentForeground:
            return SetForegroundWindow(reinterpret_cast<HWND>(wParam));
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

// One thread that answers one connection at a time. Its fields are set before the thread starts
// and released after it has been joined, so they need no lock. Start and Stop belong on the same
// thread, because a window can be destroyed only by the thread that created it.
class Listener {
public:
    // On the windows' thread.
    bool Start() {
        WNDCLASSEXW agentClass;
        agentClass.lpfnWndProc = AgentProcedure;
        agentClass.lpszClassName = kAgentClass;
        RegisterClassExW(&agentClass);  // already there after an earlier start
        agent_ = CreateWindowExW(0, kAgentClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        folder_ = SocketFolder();
        path_ = SocketPath(folder_, getpid());
        sockaddr_un address;
        // From here on each failure goes through Fail, whose call of Stop releases whatever was
        // already opened.
        if (!agent_ || folder_.empty() || !FillAddress(path_, address))
            return Fail("no folder or window for the window socket");
        listening_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        // Lets Stop wake the thread from a poll that has no time limit.
        wake_ = eventfd(0, EFD_CLOEXEC);
        if (listening_ < 0 || wake_ < 0)
            return Fail("no socket");
        // bind fails on a name that already exists.
        unlink(path_.c_str());  // left by an earlier process of this id
        // The mode is narrowed before listen; until then connections are refused, so nobody gets
        // in under wider rights.
        if (bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            chmod(path_.c_str(), 0600) != 0 || listen(listening_, 16) != 0)
            return Fail("cannot listen on " + path_);
        // Started last, when all that the thread reads is in place.
        thread_ = std::thread([this] { Serve(); });
        return true;
    }

    // On the windows' thread.
    void Stop() {
        // The thread must be gone before its descriptors are closed, or it could poll a number
        // that has been reused. The join waits for a request in progress.
        if (thread_.joinable()) {
            uint64_t one = 1;
            (void)!write(wake_, &one, sizeof(one));
            thread_.join();
        }
        // Each resource is tested on its own, so Stop also serves a Start that failed half-way.
        if (listening_ >= 0) {
            close(listening_);
            unlink(path_.c_str());
        }
        if (wake_ >= 0)
            close(wake_);
        if (agent_)
            DestroyWindow(agent_);
        // Back to the unopened state, so a second Stop finds nothing to release.
        listening_ = wake_ = -1;
        agent_ = nullptr;
    }

private:
    bool Fail(const std::string& why) {
        spdlog::warn("windows are not shared with other processes: {}", why);
        Stop();
        return false;
    }

    void Serve() {
        pollfd watched[2] = {{listening_, POLLIN, 0}, {wake_, POLLIN, 0}};
        for (;;) {
            if (poll(watched, 2, -1) < 0)
                continue;
            // Looked at first, so a stop goes before connections still waiting.
            if (watched[1].revents & POLLIN)
                return;
            if (!(watched[0].revents & POLLIN))
                continue;
            int peer = accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0)
                continue;
            // An exception that left the thread's function would end the program. Caught here, it
            // costs only this peer its answer, and the socket is still closed.
            try {
                Answer(peer);
            } catch (const std::exception& error) {
                spdlog::error("window socket: {}", error.what());
            } catch (...) {
                spdlog::error("window socket: unknown failure");
            }
            close(peer);
        }
    }

    // Returning without a reply closes the connection, which the asker takes as no answer.
    void Answer(int peer) {
        if (!PeerIsThisUser(peer)) {
            spdlog::warn("window socket: refused a peer of another user");
            return;
        }
        std::string packet;
        // Limits how long a silent peer can hold up the only serving thread.
        if (!ReceivePacket(peer, kRequestArrivalMs, packet))
            return;
        auto request = win32::detail::DecodeRequest(packet);
        if (!request) {
            spdlog::warn("window socket: ignored a malformed request");
            return;
        }
        SendPacket(peer, win32::detail::EncodeReply(Carry(*request)));
    }

    // Carries out one request on the listener's thread. The order matters: a search needs no
    // window; for the rest the window must be this process's own, then the message must be
    // allowed, then time must be left, and only then is anything done.
    WireReply Carry(const WireRequest& request) {
        WireReply reply;
        if (request.op == WireOp::Find) {
            FindQuery query;
            query.anyClass = !request.className;
            query.anyName = !request.windowName;
            if (request.className)
                query.className = win32::internal::FromUtf8(*request.className);
            if (request.windowName)
                query.windowName = win32::internal::FromUtf8(*request.windowName);
            // Returns only when the search is over, so the query can live on the stack. No match
            // is still a valid answer, with result 0.
            EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&query));
            reply.ok = true;
            reply.result = reinterpret_cast<uint64_t>(query.found);
            return reply;
        }
        HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(request.window));
        if (!IsOwnWindow(window)) {
            // For IsWindow the reply is a success with result 0; the other operations fail with
            // the error below.
            reply.ok = request.op == WireOp::IsWindow;  // "no" is an answer there
            reply.error = ERROR_INVALID_WINDOW_HANDLE;
            return reply;
        }
        if ((request.op == WireOp::Post || request.op == WireOp::Send) &&
            !TravelsAcrossProcesses(request.message, request.hasCopyData)) {
            reply.error = ERROR_ACCESS_DENIED;
            return reply;
        }
        int remaining = RemainingMs(request.deadlineMs);
        // Work that waits on the windows' thread is not begun once the asker has given up.
        // IsWindow and Post do not wait, so they go ahead.
        if (remaining == 0 && request.op != WireOp::IsWindow && request.op != WireOp::Post) {
            reply.error = ERROR_TIMEOUT;
            return reply;
        }
        DWORD_PTR result = 0;
        switch (request.op) {
            case WireOp::IsWindow:
                reply.ok = true;
                reply.result = 1;
                break;
            case WireOp::Post:
                reply.ok = PostMessageW(window, request.message, static_cast<WPARAM>(request.wParam),
                                        static_cast<LPARAM>(request.lParam)) != FALSE;
                break;
            case WireOp::Send: {
                // The bytes stay alive until the call returns, also when it times out: the
                // stand-in hands a window of another thread its own copy.
                std::string bytes = request.copyBytes;
                // The extra zero bytes are not counted in cbData, which keeps the sender's size.
                bytes.append(sizeof(char16_t), '\0');  // a reader stopping at a zero stays inside
                COPYDATASTRUCT record;
                record.dwData = static_cast<ULONG_PTR>(request.copyTag);
                record.cbData = static_cast<DWORD>(request.copyBytes.size());
                record.lpData = request.copyBytes.empty() ? nullptr : bytes.data();
                LPARAM lParam = request.hasCopyData ? reinterpret_cast<LPARAM>(&record)
                                                    : static_cast<LPARAM>(request.lParam);
                // Waits only for what is left of the asker's time: of 500 ms, a request that took
                // 20 to arrive has 480.
                reply.ok =
                    SendMessageTimeoutW(window, request.message, static_cast<WPARAM>(request.wParam), lParam,
                                        SMTO_BLOCK, static_cast<UINT>(remaining), &result) != 0;
                reply.result = result;
                break;
            }
            case WireOp::Show:  // on the windows' thread, by the agent
            case WireOp::Foreground:
                // The agent receives the target in wParam and the command in lParam; for
                // Foreground it does not use the command.
                reply.ok =
                    SendMessageTimeoutW(agent_, request.op == WireOp::Show ? kAgentShow : kAgentForeground,
                                        reinterpret_cast<WPARAM>(window), request.command, SMTO_BLOCK,
                                        static_cast<UINT>(remaining), &result) != 0;
                reply.result = result;
                break;
            // Answered before the switch, so it does not get here.
            case WireOp::Find:
                break;
        }
        // The last error belongs to the thread and is read here before another call can replace
        // it.
        if (!reply.ok)
            reply.error = GetLastError();
        return reply;
    }

    // Created and destroyed on the windows' thread; the listener's thread only sends to it.
    HWND agent_ = nullptr;
    std::string folder_;
    std::string path_;
    // -1 means not open, here and in `wake_`.
    int listening_ = -1;
    int wake_ = -1;
    std::thread thread_;
};

// Guards the two pointers below and keeps starting and stopping from overlapping.
std::mutex g_sharingMutex;
std::shared_ptr<SocketRemoteWindows>* g_lookUp = new std::shared_ptr<SocketRemoteWindows>;
Listener* g_listener = nullptr;

}  // namespace

namespace win32 {

namespace detail {

// Affects both directions: this process then neither asks its peers nor answers them.
void SetForeignPeersSimulated(bool foreign) {
    g_foreignPeers.store(foreign);
}

}  // namespace detail

// Call it on the windows' thread, where Start creates the agent window. The asking side is
// installed first and stays even when the listener fails, so false means only that others cannot
// find this process's windows; a later call tries the listener again. A provider that is already
// installed is kept.
bool ShareWindowsAcrossProcesses() {
    std::lock_guard<std::mutex> lock(g_sharingMutex);
    if (!GetRemoteWindows()) {
        *g_lookUp = std::make_shared<SocketRemoteWindows>();
        SetRemoteWindows(*g_lookUp);
    }
    if (g_listener)
        return true;
    auto* listener = new Listener;
    if (!listener->Start()) {
        delete listener;
        return false;
    }
    // Published only after a successful start, so a listener held here is a running one.
    g_listener = listener;
    return true;
}

// Call it on the thread that started the sharing, since the agent window is destroyed here. Does
// nothing when sharing was not started.
void StopSharingWindows() {
    std::lock_guard<std::mutex> lock(g_sharingMutex);
    // Removes the provider only if it is the one installed here; another one stays. A thread that
    // already holds a copy can finish its call.
    if (*g_lookUp && GetRemoteWindows() == *g_lookUp)
        SetRemoteWindows(nullptr);
    g_lookUp->reset();
    if (g_listener) {
        g_listener->Stop();
        delete g_listener;
        g_listener = nullptr;
    }
}

}  // namespace win32
