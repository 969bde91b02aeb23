/*
 * Spawns a program with its standard output on a pipe, then turns the pipe and a pidfd for the
 * exit into waits that end at a deadline. ReadSome does the reading and cuts the bytes into lines;
 * WaitForLine and Wait both call it until they have what they need or time is up. Once Wait has
 * stored a status the child is reaped, and its pid is not signalled again.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace testsupport {

namespace {

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Clamped at zero, because poll takes a negative timeout as no limit.
int Left(int64_t deadline) {
    int64_t left = deadline - NowMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& extraEnvironment, const std::string& errorFile) {
    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of spawned programs; the copy that dup2 makes on the
    // child's standard output does not carry the flag.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> argvText;
    argvText.push_back(program);
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers go into the strings themselves, so argvText must be complete before the first
    // is taken. The same holds for envText below.
    for (std::string& text : argvText)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** entry = environ; *entry; ++entry)
        envText.emplace_back(*entry);
    envText.insert(envText.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (std::string& text : envText)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its write end, or the read end would never report end of output after
    // the child exits.
    close(pipeEnds[1]);
    if (result != 0) {
        close(pipeEnds[0]);
        return;
    }
    pid_ = pid;
    output_ = pipeEnds[0];
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (output_ >= 0)
        close(output_);
    if (pidfd_ >= 0)
        close(pidfd_);
}

// True means that more output may come, even if nothing arrived in this call; false means that the
// output is over.
bool ChildProcess::ReadSome(int milliseconds) {
    if (output_ < 0)
        return false;
    pollfd ready{output_, POLLIN, 0};
    int polled = poll(&ready, 1, milliseconds);
    if (polled <= 0)
        return polled == 0 || errno == EINTR;  // nothing yet, but the output goes on
    char buffer[4096];
    ssize_t got = read(output_, buffer, sizeof(buffer));
    if (got <= 0) {
        close(output_);
        output_ = -1;
        // A last line without a newline still counts as a line.
        if (!pending_.empty())
            lines_.push_back(std::move(pending_));
        pending_.clear();
        return false;
    }
    pending_.append(buffer, static_cast<size_t>(got));
    // Several lines may arrive in one read and a line may span two: "ab\ncd\ne" adds "ab" and "cd"
    // and leaves "e" pending.
    for (size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1))
        lines_.push_back(pending_.substr(0, end));
    return true;
}

std::optional<std::string> ChildProcess::WaitForLine(const std::string& prefix,
                                                     std::chrono::milliseconds bound) {
    const int64_t deadline = NowMs() + bound.count();
    for (;;) {
        while (consumed_ < lines_.size()) {
            // The index moves on before the comparison, so a line that did not match is not looked
            // at again by a later call.
            const std::string& line = lines_[consumed_++];
            if (line.compare(0, prefix.size(), prefix) == 0)
                return line;
        }
        if (Left(deadline) == 0 || !ReadSome(Left(deadline)))
            return std::nullopt;
    }
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds bound) {
    if (status_ || pid_ <= 0)
        return status_;
    const int64_t deadline = NowMs() + bound.count();
    // Draining comes first, since a child blocked on a full pipe would never exit.
    while (output_ >= 0 && Left(deadline) > 0)
        ReadSome(Left(deadline));
    // A pidfd turns readable when its process ends.
    pollfd exited{pidfd_, POLLIN, 0};
    if (pidfd_ >= 0 && poll(&exited, 1, Left(deadline)) <= 0)
        return std::nullopt;
    int status = 0;
    if (waitpid(pid_, &status, pidfd_ >= 0 ? WNOHANG : 0) != pid_)
        return std::nullopt;
    status_ = status;
    return status_;
}

void ChildProcess::Kill(int signal) {
    // A reaped pid may already belong to another process, so a stored status blocks the signal.
    if (pid_ > 0 && !status_)
        kill(pid_, signal);
}

}  // namespace testsupport
