#pragma once
// The launch link of a start: the one argument after the program's name, when it begins
// with "--url=" (the prefix stays part of the link); empty for any other command line.

#include <string>

#include "win32/Types.h"

std::wstring LaunchLinkFromCommandLine(LPCWSTR commandLine);
