/*
 * Splits the command line and copies a matching second argument into a string before LocalFree
 * releases the argument array.
 */
#include "app/LaunchLink.h"

#include "win32/CommandLine.h"
#include "win32/LocalMemory.h"

std::wstring LaunchLinkFromCommandLine(LPCWSTR commandLine) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(commandLine, &count);
    std::wstring link;
    if (arguments && count == 2 && std::wstring(arguments[1]).rfind(L"--url=", 0) == 0)
        link = arguments[1];
    LocalFree(arguments);
    return link;
}
