// The process entry of OrsenTest: hands the arguments to the stand-in's command line and
// runs the program's own entry.
#include "app/WinMain.h"
#include "win32/CommandLine.h"
#include "win32/Module.h"

int main(int argc, char** argv) {
    win32::SetProcessArguments(argc, argv);
    return wWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWNORMAL);
}
