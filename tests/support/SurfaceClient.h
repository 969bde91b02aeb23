#pragma once
// The test's end of a running program's test surface (the program's test build,
// build/driven/OrsenTest): one connection to <home>/run/test-surface/<pid>.sock, one JSON
// request per line and its answer, with helpers for the window and engine commands (the
// program's app/testing/SurfaceCommands.h lists them). Windows are named by class ("HLVForm")
// or by their object's type ("CLoginForm", "CFrameWnd"). The program runs on, so a test waits
// for what it expects with Until, which asks again until the condition holds or its bound
// passes. One thread per object.
//
//   testsupport::ChildProcess program(DRIVEN_PROGRAM, {});
//   testsupport::SurfaceClient surface(home.Root(), program.Pid());
//   ASSERT_TRUE(surface.Until([&] { return surface.HasWindow("CLoginForm"); }));
//   ASSERT_TRUE(surface.Ok(surface.Type("CLoginForm", "edit_UserName", "13800138000")));

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include <json/value.h>

namespace testsupport {

class SurfaceClient {
public:
    // Connects to the surface of the process `pid` whose HALVO_HOME is `home`, waiting up to
    // `bound` for it to listen.
    SurfaceClient(const std::filesystem::path& home, int pid,
                  std::chrono::milliseconds bound = std::chrono::seconds(20));
    ~SurfaceClient();
    SurfaceClient(const SurfaceClient&) = delete;
    SurfaceClient& operator=(const SurfaceClient&) = delete;

    bool Connected() const { return socket_ >= 0; }

    // The answer to one request; {"ok":false,"error":...} when the connection is gone.
    Json::Value Call(const Json::Value& request);
    // True for an answer that succeeded; otherwise records its error as the last one.
    bool Ok(const Json::Value& answer);
    const std::string& LastError() const { return lastError_; }

    // Asks `condition` again every few milliseconds until it holds (true) or `bound` passes.
    bool Until(const std::function<bool()>& condition,
               std::chrono::milliseconds bound = std::chrono::seconds(20));

    // Windows and controls.
    Json::Value Windows();
    bool HasWindow(const std::string& window);  // open and shown
    Json::Value Control(const std::string& window, const std::string& control);
    std::string Text(const std::string& window, const std::string& control);
    bool Visible(const std::string& window, const std::string& control);
    Json::Value Click(const std::string& window, const std::string& control);
    Json::Value Type(const std::string& window, const std::string& control, const std::string& text);
    Json::Value Select(const std::string& window, const std::string& control, bool selected = true);
    Json::Value PressKey(const std::string& window, unsigned virtualKey);

    // The engine stand-in.
    Json::Value Engine(const std::string& command, Json::Value arguments = Json::Value(Json::objectValue));

private:
    int socket_ = -1;
    std::string pending_;
    std::string lastError_;
};

}  // namespace testsupport
