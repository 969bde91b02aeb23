#pragma once
// What the client tells the backend about the machine: the operating system's name and
// version, the machine GUID, the user agent, the host's IPv6 address; and the version
// class that decides the window scaling rule. Safe on every thread; the user agent and the
// machine GUID are built once.

#include <string>

// "<version>|<product name>|<build lab>|<service pack>" when the registry names the
// product, else a name from the version table ("Microsoft Windows 10", ..., "UnKnown").
std::wstring GetOsName();

// "%d.%d" of the version the system really runs.
std::wstring GetNtVersionText();

// 2 for Windows XP (5.1), 3 for 5.2, 4 for 6.0, 5 for 6.1, 6 for 6.2, 0 for anything else.
int GetWinVersionClass();

// True on an x64 or Itanium processor.
bool Is64BitOs();

// The registry's machine GUID in upper case ("" when it cannot be read). It cannot change
// while the program runs, so the registry is read once per process, at the first call.
const std::string& GetMachineGuid();

// "Orsen/<version> (<GetOsName in code page 936>)".
std::string GetUserAgent();

// The host's first global IPv6 address as eight groups of four lower-case hex digits
// ("2001:0db8:0000:0000:0000:0000:0000:0001"); "" when there is none. Link-local,
// loopback, IPv4-mapped and other addresses whose first 16 bits are zero are skipped.
std::string GetLocalIPv6Address();
