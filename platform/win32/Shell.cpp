/*
 * Carries out shell open requests on a POSIX system by turning each into a program path and
 * argument vector and spawning it. ShellExecuteW and WinExec both record the call first, so
 * refused requests are recorded as well. ShellExecuteW then lets Resolve choose between the
 * desktop opener and a direct start, while WinExec accepts only an executable file as its first
 * word. Both end in Spawn, which reports whether the start worked but does not wait for the
 * program to finish.
 */
#include "win32/Shell.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>

#include <string>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "win32/CommandLine.h"
#include "win32/LocalMemory.h"
#include "win32/detail/Records.h"
#include "win32/internal/Encoding.h"

// POSIX leaves this declaration to the program; passing it on gives started programs the
// environment of this process.
extern char** environ;

namespace {

using win32::internal::Arg;
using win32::internal::ToUtf8;

bool IsWebAddress(const std::wstring& text) {
    auto starts = [&](const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; };
    return starts(L"http://") || starts(L"https://");
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    // The regular-file test matters because directories usually carry the execute bit too and
    // would pass access() alone.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::vector<std::wstring> SplitParameters(const std::wstring& parameters) {
    std::vector<std::wstring> arguments;
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(parameters.c_str(), &count);
    // Each argument is copied into its own string before the block is released below. A null
    // result from the split gives an empty list.
    for (int i = 0; split && i < count; ++i)
        arguments.emplace_back(split[i]);
    LocalFree(split);
    return arguments;
}

// Starts `program` with `arguments` (argv[0] is the program); true when it started.
bool Spawn(const std::string& program, const std::vector<std::string>& arguments) {
    // With starting switched off, the request counts as started although no process is created, so
    // callers take their success path.
    if (!win32::detail::ShellStartsPrograms())
        return true;
    // The pointers borrow the text of `arguments`, which must stay unchanged until the spawn call
    // returns. The list must end with a null pointer, since that is how its length is found.
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // A bare name such as xdg-open is searched for in PATH; anything with a slash is used as the
    // path it is. Both functions return the error number directly instead of setting errno.
    int rc = program.find('/') == std::string::npos
                 ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
                 : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        spdlog::warn("shell: could not start {} ({})", program, rc);
        return false;
    }
    // The started program runs on its own; a waiting thread only collects its exit status
    // so that it leaves no zombie behind.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

// What one open request starts: the program and its whole argument vector.
struct Launch {
    std::string program;
    std::vector<std::string> arguments;
};

// Tries the cases in order: web address, explorer.exe, folder, executable file. The first two are
// decided by the text alone, before the file system is asked about `file`. When it returns false,
// `launch` is unchanged and nothing should be spawned.
bool Resolve(const std::wstring& file, const std::wstring& parameters, Launch& launch) {
    if (IsWebAddress(file)) {
        launch = {"xdg-open", {"xdg-open", ToUtf8(file)}};
        return true;
    }
    std::string path = ToUtf8(file);
    if (file == L"explorer.exe") {
        // "/n, /select, <path>": show the folder holding <path>.
        std::wstring target = parameters;
        auto select = target.find(L"/select,");
        // The marker is 8 characters long, so this keeps what follows its comma. From `/n,
        // /select, "/data/a.txt"` the trimming below leaves /data/a.txt, which is no folder, so
        // /data is opened. Without the marker the whole parameter text is the target.
        if (select != std::wstring::npos)
            target = target.substr(select + 8);
        while (!target.empty() && (target.front() == L' ' || target.front() == L'"'))
            target.erase(0, 1);
        while (!target.empty() && (target.back() == L' ' || target.back() == L'"'))
            target.pop_back();
        std::string folder = ToUtf8(target);
        if (!IsFolder(folder)) {
            auto slash = folder.rfind('/');
            folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
        }
        if (folder.empty() || !IsFolder(folder))
            return false;
        launch = {"xdg-open", {"xdg-open", folder}};
        return true;
    }
    if (IsFolder(path)) {
        launch = {"xdg-open", {"xdg-open", path}};
        return true;
    }
    if (IsExecutableFile(path)) {
        launch.program = path;
        // The program is its own argv[0]; the split parameters follow it.
        launch.arguments = {path};
        for (const auto& argument : SplitParameters(parameters))
            launch.arguments.push_back(ToUtf8(argument));
        return true;
    }
    return false;
}

}  // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT showCommand) {
    std::wstring target(Arg(file));
    std::wstring arguments(Arg(parameters));
    win32::detail::RecordShellCall(
        {std::wstring(Arg(operation)), target, arguments, std::wstring(Arg(directory)), showCommand});
    Launch launch;
    bool started = Resolve(target, arguments, launch) && Spawn(launch.program, launch.arguments);
    // By the Win32 convention a result above 32 means success, and 2 means that the file was not
    // found. The value is no real instance handle and must not be used as one.
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(started ? 42 : 2));
}

UINT WinExec(LPCSTR commandLine, UINT showCommand) {
    std::wstring line = win32::internal::FromAnsi(Arg(commandLine));
    std::vector<std::wstring> split = SplitParameters(line);
    win32::detail::RecordShellCall(
        {L"WinExec", split.empty() ? L"" : split.front(), line, L"", static_cast<INT>(showCommand)});
    // The empty test must come first, since front() needs an element. The program has to be named
    // by a path to an executable file.
    if (split.empty() || !IsExecutableFile(ToUtf8(split.front())))
        return 2;
    std::vector<std::string> arguments;
    for (const auto& argument : split)
        arguments.push_back(ToUtf8(argument));
    // The first word is already argv[0], so the list is passed whole. Callers of WinExec take a
    // result above 31 as success.
    return Spawn(arguments.front(), arguments) ? 33 : 2;
}
