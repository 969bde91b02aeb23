#pragma once
// How the store keeps a secret in a text column: the bytes protected with the data-protection
// API under an entropy text, then Base64 (the program's own codec, with line breaks). Safe on
// every thread; nothing here logs the texts.

#include <string>

namespace dbstore {

// The stored form of `plain`; false when protection fails (`stored` is then empty).
bool ProtectText(const std::string& plain, const std::wstring& entropy, std::string& stored);
// The plain text of a stored form; false when it does not decode or unprotect under
// `entropy` (`plain` is then empty).
bool RestoreText(const std::string& stored, const std::wstring& entropy, std::string& plain);

}  // namespace dbstore
