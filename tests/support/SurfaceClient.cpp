/*
 * Drives another process over a Unix socket by writing a line of JSON and blocking until a line of
 * JSON comes back. The window and engine helpers build a request and pass it to Call, which owns
 * the exchange and keeps bytes beyond the current answer in pending_. Failures come back as
 * answers and not as exceptions, so Ok can judge both kinds alike. Once Call has closed the socket
 * the object does not reconnect, and later calls fail at once.
 */
#include "support/SurfaceClient.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <thread>

#include <json/reader.h>
#include <json/writer.h>

namespace testsupport {

namespace {

using namespace std::chrono_literals;

// How long one answer may take: the program's own bound for its main thread, and a margin.
constexpr int kAnswerBoundMs = 30000;

// Has the same "ok" and "error" members that Ok reads from the program's answers.
Json::Value Failure(const std::string& why) {
    Json::Value answer;
    answer["ok"] = false;
    answer["error"] = why;
    return answer;
}

int ConnectTo(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its terminating NUL must both fit in sun_path; a longer path fails on each
    // attempt.
    if (path.size() >= sizeof(address.sun_path))
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

// A command on one control of a window.
Json::Value ControlRequest(const std::string& op, const std::string& window, const std::string& control) {
    Json::Value request;
    request["op"] = op;
    request["window"] = window;
    request["control"] = control;
    return request;
}

}  // namespace

SurfaceClient::SurfaceClient(const std::filesystem::path& home, int pid, std::chrono::milliseconds bound) {
    const std::string path = (home / "run" / "test-surface" / (std::to_string(pid) + ".sock")).string();
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // Tries at least once, with a new socket each time. When the bound passes socket_ stays -1,
    // which the test sees through Connected().
    while ((socket_ = ConnectTo(path)) < 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);  // the program has not reached its surface yet
}

SurfaceClient::~SurfaceClient() {
    if (socket_ >= 0)
        close(socket_);
}

Json::Value SurfaceClient::Call(const Json::Value& request) {
    if (socket_ < 0)
        return Failure("not connected");
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    // Without indentation the request stays on one line, and a line break inside a string is
    // escaped, so this newline marks its end.
    const std::string line = Json::writeString(writer, request) + "\n";
    if (send(socket_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
        return Failure("the program is gone");
    size_t end;
    while ((end = pending_.find('\n')) == std::string::npos) {
        pollfd ready{socket_, POLLIN, 0};
        int polled = poll(&ready, 1, kAnswerBoundMs);
        // A signal is no failure; the wait starts again with the full bound.
        if (polled < 0 && errno == EINTR)
            continue;
        char buffer[4096];
        ssize_t n = polled == 1 ? recv(socket_, buffer, sizeof(buffer), 0) : 0;
        if (n <= 0) {
            // Closed after a timeout too: the late answer would otherwise be taken for the answer
            // to the next request.
            close(socket_);
            socket_ = -1;
            return Failure(polled == 1 ? "the program is gone" : "no answer in time");
        }
        pending_.append(buffer, static_cast<size_t>(n));
    }
    const std::string answerText = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    Json::Value answer;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(answerText.data(), answerText.data() + answerText.size(), &answer, &errors))
        return Failure("unreadable answer: " + answerText);
    return answer;
}

bool SurfaceClient::Ok(const Json::Value& answer) {
    if (answer["ok"].asBool())
        return true;
    // A later success does not clear this, so LastError() is meaningful right after a false
    // result.
    lastError_ = answer["error"].asString();
    return false;
}

bool SurfaceClient::Until(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (condition())
            return true;
        // A lost connection ends the wait early, since it cannot come back. The bound is checked
        // between calls of the condition and does not interrupt one that is waiting for an answer.
        if (std::chrono::steady_clock::now() >= deadline || !Connected())
            return false;
        std::this_thread::sleep_for(20ms);
    }
}

Json::Value SurfaceClient::Windows() {
    Json::Value request;
    request["op"] = "windows";
    return Call(request)["windows"];
}

bool SurfaceClient::HasWindow(const std::string& window) {
    // A failed call gives null, which iterates as empty, so a lost program reads as no window.
    for (const Json::Value& entry : Windows())
        if ((entry["class"] == window || entry["type"] == window) && entry["shown"].asBool())
            return true;
    return false;
}

Json::Value SurfaceClient::Control(const std::string& window, const std::string& control) {
    return Call(ControlRequest("control", window, control));
}

std::string SurfaceClient::Text(const std::string& window, const std::string& control) {
    // A failed call has no "text" and gives an empty string; use Control with Ok to tell it from
    // an empty control.
    return Control(window, control)["text"].asString();
}

bool SurfaceClient::Visible(const std::string& window, const std::string& control) {
    return Control(window, control)["visible"].asBool();
}

Json::Value SurfaceClient::Click(const std::string& window, const std::string& control) {
    return Call(ControlRequest("click", window, control));
}

Json::Value SurfaceClient::Type(const std::string& window, const std::string& control,
                                const std::string& text) {
    Json::Value request = ControlRequest("type", window, control);
    request["text"] = text;
    return Call(request);
}

Json::Value SurfaceClient::Select(const std::string& window, const std::string& control, bool selected) {
    Json::Value request = ControlRequest("select", window, control);
    request["selected"] = selected;
    return Call(request);
}

Json::Value SurfaceClient::PressKey(const std::string& window, unsigned virtualKey) {
    Json::Value request = ControlRequest("key", window, "");
    request["key"] = virtualKey;
    return Call(request);
}

Json::Value SurfaceClient::Engine(const std::string& command, Json::Value arguments) {
    // arguments is a copy, so the caller's value keeps its own members; an "op" in it is replaced.
    arguments["op"] = "engine." + command;
    return Call(arguments);
}

}  // namespace testsupport
