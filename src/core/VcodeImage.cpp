/*
 * Stores a decoded captcha image under a numbered temporary name. SaveVcodeImage decodes first, so
 * bad text uses no name, then picks a free number and writes the scaled file, yet hands back the
 * plain path. DeleteVcodeImage rebuilds the scaled name from that path, so it needs the same dpi
 * as the save.
 */
#include "core/VcodeImage.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "core/Crypto.h"
#include "core/Log.h"
#include "core/Text.h"
#include "win32/Files.h"
#include "win32/Folders.h"

namespace {

int g_counter = 1;

bool Taken(const std::wstring& path) {
    // A link of that name counts as taken too: the image never goes through one.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WriteNew(const std::wstring& path, const std::vector<unsigned char>& bytes) {
    std::string name = WideToUtf8(path);
    // Mode 0600 keeps the image private to the user; O_NOFOLLOW makes open fail on a link.
    int file = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    size_t done = 0;
    // write may accept only part of the data, so the loop continues from `done`.
    while (done < bytes.size()) {
        ssize_t wrote = write(file, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0)
            break;
        done += static_cast<size_t>(wrote);
    }
    // close stands first so that it runs even after a short write; an incomplete file is then
    // removed.
    bool complete = close(file) == 0 && done == bytes.size();
    if (!complete)
        unlink(name.c_str());
    return complete;
}

// The name the window library looks for at `dpi` beside a plain ".jpeg" path.
std::wstring ScaledName(int dpi, const std::wstring& plain) {
    static const std::wstring kSuffix = L".jpeg";
    if (dpi <= 96 || plain.size() < kSuffix.size())
        return plain;
    return plain.substr(0, plain.size() - kSuffix.size()) + L"@" + std::to_wstring(dpi * 100 / 96) + kSuffix;
}

}  // namespace

std::wstring MakeVcodeImagePath(int dpi, std::wstring& scaledPath) {
    wchar_t folder[MAX_PATH] = {};
    DWORD length = GetTempPathW(MAX_PATH, folder);
    // A length of MAX_PATH or more means the buffer was too small and holds no usable path.
    if (length == 0 || length >= MAX_PATH)
        return L"";
    const std::wstring base = std::wstring(folder, length) + L"vcodeimg";
    for (int tries = 0; tries < 100000; ++tries) {
        std::wstring number = std::to_wstring(g_counter);
        std::wstring plain = base + number + L".jpeg";
        std::wstring scaled = ScaledName(dpi, plain);
        // The counter stays put on success; the next call moves on only if this file exists by
        // then.
        if (!Taken(scaled)) {
            scaledPath = scaled;
            return plain;
        }
        ++g_counter;
    }
    return L"";
}

std::wstring SaveVcodeImage(int dpi, const std::wstring& base64) {
    std::vector<unsigned char> bytes = Base64Decode(base64);
    if (bytes.empty())
        return L"";
    std::wstring scaled;
    std::wstring plain = MakeVcodeImagePath(dpi, scaled);
    if (plain.empty())
        return L"";
    // WideToUtf8 inside WriteNew can throw; that ends as a failed write.
    try {
        if (WriteNew(scaled, bytes))
            return plain;
    } catch (const std::exception&) {
    }
    LOGE << "captcha image not written: " << scaled;
    return L"";
}

void DeleteVcodeImage(int dpi, const std::wstring& plainPath) {
    if (plainPath.empty())
        return;
    unlink(WideToUtf8(ScaledName(dpi, plainPath)).c_str());
    unlink(WideToUtf8(plainPath).c_str());
}
