#pragma once
// The client's hidden values: keys, passwords and a public key that the settings keep only
// in stored (scrambled) form. Each accessor de-scrambles its setting afresh at every call and
// caches nothing; callers keep the plain value no longer than they need it and never log it.
// Safe on every thread.

#include <string>

// The plain value of a stored form, scrambled with the key word of the settings
// (Hidden.KeyWord). The rules on the input are those of core/Scrambler.h.
std::string DescrambleText(const std::string& stored);

namespace hidden {

std::string RsaPublicKey();      // Base64 of the backend's X.509 public key, 216 characters
std::string ContactApiKey();     // 32 characters
std::string ContactApiIv();      // 16 characters
std::string DatabaseKey();       // 32 characters, keys both local databases
std::string MeetingAppKey();     // 36 characters
std::string MeetingAppSecret();  // 36 characters
std::string SkinPassword();      // 14 characters, opens the skin archive

}  // namespace hidden
