#pragma once
// The service's upload switch. At start the library asks whether this business may upload;
// an answer "upload" 0 turns reporting off and leaves a marker in the registry (value
// Md5Hex(business code) under HKEY_CURRENT_USER "Software\\QueltSDK", data Md5Hex of the
// library version), which blocks later starts of this version for this business. Any other
// answer removes the marker. Thread-safe.

#include <string>

namespace quelt {

constexpr char kSdkVersion[] = "1.3.0";

bool IsUploadDisabled(const std::string& businessCode);
void SaveUploadDisabled(const std::string& businessCode);
void ClearUploadDisabled(const std::string& businessCode);

// Sends the switch query for `businessCode` (UTF-8) to the service.
void RequestUploadPermission(const std::string& serviceBase, const std::string& businessCode,
                             const std::string& accessToken);

// The switch answer (the query's completion): null or empty changes nothing, as does a body
// that is not a JSON object.
void OnUploadPermissionReply(const std::string& businessCode, const char* data, int length);

}  // namespace quelt
