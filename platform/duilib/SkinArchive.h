#pragma once
// CSkinArchive: the password-protected zip archive the windows' layouts come from
// (entries encrypted with ZipCrypto, as `zip -P` writes them). Opening checks that the
// password opens the archive's entries; reading gives an entry's bytes. Errors are
// texts that name the archive and the cause (missing file, not a zip, wrong password,
// damaged entry); the password never appears in them. The archive file must be a regular
// file of at most kMaxArchiveBytes, and an entry larger than kMaxEntryBytes (by its claim or
// by what it gives) is refused before it is read whole. Not thread-safe; one per use.

#include <cstddef>
#include <memory>
#include <string>

namespace DuiLib {

class CSkinArchive {
public:
    static constexpr size_t kMaxArchiveBytes = 64u << 20;
    static constexpr size_t kMaxEntryBytes = 16u << 20;

    CSkinArchive();
    ~CSkinArchive();
    CSkinArchive(const CSkinArchive&) = delete;
    CSkinArchive& operator=(const CSkinArchive&) = delete;

    // Opens the archive file and verifies the password on its first file entry.
    bool Open(const std::string& path, const std::string& password, std::string* error);
    // Opens archive bytes held in memory (kept by the archive).
    bool OpenBytes(std::string bytes, const std::string& label, const std::string& password,
                   std::string* error);
    bool IsOpen() const;
    // Reads an entry by name ("AlertWnd.xml"; '\\' separators are read as '/').
    bool Read(const std::string& entry, std::string& content, std::string* error) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace DuiLib
