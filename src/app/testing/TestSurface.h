#pragma once
// The test surface of a test build of the program: a Unix stream socket
// <runtime folder>/test-surface/<pid>.sock (0600; peers of this user only) on which a test writes
// one JSON request per line and reads one JSON answer per line (app/testing/SurfaceCommands.h
// lists them). A thread of its own reads the requests and hands each to the thread that
// created the surface (the program's main thread, owner of the windows) by posting it to a
// message-only window, so each command runs inside whatever loop that thread runs, modal ones
// included, and waits for the answer; a command the thread does not take in time is answered
// with an error. Create and destroy on the main thread. Compiled only into test builds.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "win32/Types.h"

namespace app_testing {

class TestSurface {
public:
    TestSurface();  // listens at once; a failure is logged and leaves the surface closed
    ~TestSurface();
    TestSurface(const TestSurface&) = delete;
    TestSurface& operator=(const TestSurface&) = delete;

    bool Listening() const { return listening_ >= 0; }

    // Where a process of `pid` listens.
    static std::string SocketPath(int pid);

private:
    struct Job;

    void Serve();
    void Converse(int peer);
    std::string Hand(const std::string& line);
    void DrainJobs();
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    std::string path_;
    int listening_ = -1;
    int wake_ = -1;
    std::thread thread_;
    std::mutex postMutex_;
    bool closing_ = false;  // under postMutex_: no job is posted any more
};

}  // namespace app_testing
