/*
 * Seals and opens byte blobs with AES-GCM under one 32-byte key per user. Both public calls check
 * their arguments, fetch the key through UserKey, build the associated data the same way and pass
 * the result to Output, which copies it into a LocalAlloc block. UserKey creates the key file when
 * there is none and then reads it back, so the key in use is the one on disk. The state kept
 * between calls is its cache, guarded by a mutex. Without the key file, earlier blobs cannot be
 * opened.
 */
#include "win32/DataProtection.h"

#include <cryptopp/aes.h>
#include <cryptopp/gcm.h>
#include <cryptopp/osrng.h>
#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "win32/Error.h"
#include "win32/Folders.h"
#include "win32/internal/Encoding.h"

namespace {

// Blob layout: magic (4) | nonce (12) | cipher text | tag (16). The magic is also part of
// the associated data, ahead of the entropy.
constexpr char kMagic[4] = {'H', 'D', 'P', '1'};
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr size_t kKeySize = 32;
using Key = std::array<CryptoPP::byte, kKeySize>;

// The checks run on the open descriptor, not on the path, so the file that is judged is the one
// that is read. It must be a regular file of this user, exactly 32 bytes long, with no group or
// other permissions: mode 0600 & 077 is 0 and passes, 0640 leaves 040 and fails.
bool ReadKeyFile(const std::string& path, Key& key) {
    // Without blocking: a FIFO put in its place answers at once, and is refused below.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == getuid() &&
              (info.st_mode & 077) == 0 && info.st_size == static_cast<off_t>(kKeySize) &&
              read(fd, key.data(), kKeySize) == static_cast<ssize_t>(kKeySize);
    close(fd);
    if (!ok)
        spdlog::error("data protection: the key file {} is not a private {}-byte file", path, kKeySize);
    return ok;
}

// Writes a new random key beside the final name and links it into place, so that a
// process racing us either wins or reads the complete key of the winner.
bool CreateKeyFile(const std::string& path) {
    Key key;
    CryptoPP::OS_GenerateRandomBlock(false, key.data(), key.size());
    std::string temp = path + ".new-" + std::to_string(getpid()) + "-" + std::to_string(gettid());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Synced before the file gets its final name, so that name does not come to stand for a key
    // still waiting to reach the disk.
    bool written = write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && fsync(fd) == 0;
    close(fd);
    // link does not replace an existing file. EEXIST means another process was first, which counts
    // as success because UserKey then reads that key.
    bool linked = written && (link(temp.c_str(), path.c_str()) == 0 || errno == EEXIST);
    unlink(temp.c_str());
    CryptoPP::SecureWipeBuffer(key.data(), key.size());
    return linked;
}

// The calling user's key, made on first use. Cached per path (tests move the per-user folder).
bool UserKey(Key& key) {
    static std::mutex mutex;
    static std::string cachedPath;
    static Key cachedKey;
    std::lock_guard<std::mutex> lock(mutex);
    std::wstring folder = win32::folders::UserData() + L"/Protect";
    std::string path = win32::internal::ToUtf8(folder) + "/master.key";
    // cachedPath starts empty while path ends in "/master.key", so the first call cannot match.
    if (path == cachedPath) {
        key = cachedKey;
        return true;
    }
    if (!win32::folders::CreateTree(folder))
        return false;
    chmod(win32::internal::ToUtf8(folder).c_str(), 0700);
    if (access(path.c_str(), F_OK) != 0 && !CreateKeyFile(path)) {
        spdlog::error("data protection: cannot create the key file {}", path);
        return false;
    }
    if (!ReadKeyFile(path, cachedKey))
        return false;
    // Set only after a successful read, so a failed attempt is made again on the next call.
    cachedPath = path;
    key = cachedKey;
    return true;
}

// Sealing and opening must build the same bytes, or the tag check fails. Entropy "ab" gives
// "HDP1ab"; a null blob or null pbData gives "HDP1" alone.
std::string AssociatedData(const DATA_BLOB* entropy) {
    std::string data(kMagic, sizeof(kMagic));
    if (entropy && entropy->pbData)
        data.append(reinterpret_cast<const char*>(entropy->pbData), entropy->cbData);
    return data;
}

BOOL Output(const CryptoPP::byte* bytes, size_t size, DATA_BLOB* dataOut) {
    auto* block = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, size));
    if (!block)
        return FALSE;
    std::memcpy(block, bytes, size);
    dataOut->pbData = block;
    dataOut->cbData = static_cast<DWORD>(size);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

}  // namespace

BOOL CryptProtectData(DATA_BLOB* dataIn, LPCWSTR /*description*/, DATA_BLOB* entropy, PVOID /*reserved*/,
                      CRYPTPROTECT_PROMPTSTRUCT* /*prompt*/, DWORD /*flags*/, DATA_BLOB* dataOut) {
    if (!dataIn || !dataOut || !dataIn->pbData || dataIn->cbData == 0)
        return Fail(ERROR_INVALID_PARAMETER);
    Key key;
    if (!UserKey(key))
        return Fail(ERROR_ACCESS_DENIED);
    // 10 bytes of input make a blob of 4 + 12 + 10 + 16 = 42.
    std::vector<CryptoPP::byte> blob(sizeof(kMagic) + kNonceSize + dataIn->cbData + kTagSize);
    std::memcpy(blob.data(), kMagic, sizeof(kMagic));
    CryptoPP::byte* nonce = blob.data() + sizeof(kMagic);
    CryptoPP::byte* cipher = nonce + kNonceSize;
    // GCM must not reuse a nonce under one key, so each call draws a new one; equal inputs
    // therefore give different blobs.
    CryptoPP::OS_GenerateRandomBlock(false, nonce, kNonceSize);
    std::string header = AssociatedData(entropy);
    CryptoPP::GCM<CryptoPP::AES>::Encryption gcm;
    gcm.SetKeyWithIV(key.data(), key.size(), nonce, kNonceSize);
    gcm.EncryptAndAuthenticate(cipher, cipher + dataIn->cbData, kTagSize, nonce, kNonceSize,
                               reinterpret_cast<const CryptoPP::byte*>(header.data()), header.size(),
                               dataIn->pbData, dataIn->cbData);
    CryptoPP::SecureWipeBuffer(key.data(), key.size());
    return Output(blob.data(), blob.size(), dataOut);
}

BOOL CryptUnprotectData(DATA_BLOB* dataIn, LPWSTR* description, DATA_BLOB* entropy, PVOID /*reserved*/,
                        CRYPTPROTECT_PROMPTSTRUCT* /*prompt*/, DWORD /*flags*/, DATA_BLOB* dataOut) {
    // Cleared ahead of the checks, so a failing call leaves it null too.
    if (description)
        *description = nullptr;
    if (!dataIn || !dataOut || !dataIn->pbData)
        return Fail(ERROR_INVALID_PARAMETER);
    const size_t overhead = sizeof(kMagic) + kNonceSize + kTagSize;
    // The overhead is 32 bytes. A blob of exactly that size would hold no cipher text, which
    // CryptProtectData does not produce because it refuses empty input.
    if (dataIn->cbData <= overhead || std::memcmp(dataIn->pbData, kMagic, sizeof(kMagic)) != 0)
        return Fail(ERROR_INVALID_DATA);
    Key key;
    if (!UserKey(key))
        return Fail(ERROR_ACCESS_DENIED);
    const CryptoPP::byte* nonce = dataIn->pbData + sizeof(kMagic);
    const CryptoPP::byte* cipher = nonce + kNonceSize;
    const size_t size = dataIn->cbData - overhead;
    std::string header = AssociatedData(entropy);
    std::vector<CryptoPP::byte> plain(size);
    CryptoPP::GCM<CryptoPP::AES>::Decryption gcm;
    gcm.SetKeyWithIV(key.data(), key.size(), nonce, kNonceSize);
    bool ok = gcm.DecryptAndVerify(plain.data(), cipher + size, kTagSize, nonce, kNonceSize,
                                   reinterpret_cast<const CryptoPP::byte*>(header.data()), header.size(),
                                   cipher, size);
    CryptoPP::SecureWipeBuffer(key.data(), key.size());
    // Plain text reaches the caller only when the tag matches; otherwise dataOut stays as it was.
    BOOL result = ok ? Output(plain.data(), plain.size(), dataOut) : Fail(ERROR_INVALID_DATA);
    // Output has made its own copy by now, so the working copy can be wiped.
    CryptoPP::SecureWipeBuffer(plain.data(), plain.size());
    return result;
}
