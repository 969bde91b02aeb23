/*
 * Turns a secret into column text and back: saving protects first, then encodes; restoring
 * decodes, then unprotects.
 */
#include "db/ProtectedText.h"

#include "core/Crypto.h"

namespace dbstore {

bool ProtectText(const std::string& plain, const std::wstring& entropy, std::string& stored) {
    // Cleared before `plain` is read, so the two arguments must be different strings.
    stored.clear();
    std::string blob;
    if (!DpapiProtect(true, entropy, plain, blob))
        return false;
    stored = EncodeBase64(reinterpret_cast<const unsigned char*>(blob.data()), blob.size());
    return true;
}

bool RestoreText(const std::string& stored, const std::wstring& entropy, std::string& plain) {
    plain.clear();
    size_t produced = 0;
    const std::string blob = DecodeBase64(stored.data(), stored.size(), produced);
    return DpapiProtect(false, entropy, blob, plain);
}

}  // namespace dbstore
