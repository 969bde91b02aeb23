#pragma once
// A program a test starts as a real child process: arguments by vector (no shell), the
// test's environment (HALVO_HOME included) plus extra variables, its standard output read as
// lines through a pipe, its standard error inherited or sent to a file. Waiting is on the
// pipe or on the process itself, each with a bound. The destructor kills a child that still
// runs and reaps it. One thread per object.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class ChildProcess {
public:
    // `errorFile` "" inherits the test's standard error.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& extraEnvironment = {}, const std::string& errorFile = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // The next output line that begins with `prefix` (lines before it are kept in Lines()),
    // or nothing when the output ends or `bound` passes first.
    std::optional<std::string> WaitForLine(const std::string& prefix,
                                           std::chrono::milliseconds bound = std::chrono::seconds(10));
    // Every output line read so far.
    const std::vector<std::string>& Lines() const { return lines_; }

    // The wait status (see <sys/wait.h>) once the child ended, or nothing after `bound`. The
    // rest of its output is read first.
    std::optional<int> Wait(std::chrono::milliseconds bound = std::chrono::seconds(10));
    void Kill(int signal);

private:
    bool ReadSome(int milliseconds);

    pid_t pid_ = -1;
    int output_ = -1;  // read end of the child's standard output
    int pidfd_ = -1;
    std::string pending_;
    std::vector<std::string> lines_;
    size_t consumed_ = 0;  // lines WaitForLine has handed out or passed
    std::optional<int> status_;
};

}  // namespace testsupport
