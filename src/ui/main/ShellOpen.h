#pragma once
// Opening a web address in the system's default browser. Only addresses that begin with
// "http://" or "https://" are handed to the shell; anything else (a file, a program, another
// scheme) is logged and left alone. Main thread.

#include <string>

// True when the shell was asked to open the address.
bool OpenWebAddressInShell(const std::wstring& url);
