// The process entry of OrsenTest: hands the arguments to the stand-in's command line and
// runs the program's own entry.
#include <unistd.h>

#include <cstdio>

#include "app/WinMain.h"
#include "app/WorkerThreads.h"
#include "win32/CommandLine.h"
#include "win32/Module.h"
#ifdef HALVO_TEST_SURFACE
#include "app/testing/TestSurface.h"
#endif

int main(int argc, char** argv) {
    win32::SetProcessArguments(argc, argv);
    int exitCode;
    {
#ifdef HALVO_TEST_SURFACE
        app_testing::TestSurface surface;  // the test build only: its tests drive it through this
#endif
        exitCode = wWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWNORMAL);
    }
    // Threads that outlived the shut-down's wait (a request the server holds open) would meet
    // the libraries' static state destroyed by exit(): the process leaves without it.
    if (WorkerThreadsRunning()) {
        std::fflush(nullptr);
        _exit(exitCode);
    }
    return exitCode;
}
