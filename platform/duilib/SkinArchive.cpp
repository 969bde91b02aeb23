/*
 * Reads entries from a zip archive held wholly in memory, using libzip. Open loads the file and
 * hands its bytes to OpenBytes, which builds a separate Impl, tries the password on one entry and
 * installs the Impl only once that succeeds. Read then finds an entry by name and shares ReadEntry
 * with that trial, so both apply the same size cap and error texts. A failed open leaves the
 * object closed, even if it was open before.
 */
#include "duilib/SkinArchive.h"

#include <zip.h>

#include <algorithm>

#include "win32/RegularFile.h"

namespace DuiLib {

// Keeps the bytes together with the libzip handle that reads from them. The destructor body runs
// before the members are destroyed, so the handle is gone before its buffer is freed.
struct CSkinArchive::Impl {
    std::string label;
    std::string bytes;
    std::string password;
    zip_t* archive = nullptr;

    ~Impl() {
        if (archive != nullptr) {
            zip_discard(archive);
        }
    }
};

namespace {

std::string DescribeZipError(int code) {
    switch (code) {
        case ZIP_ER_WRONGPASSWD:
            return "wrong password";
        case ZIP_ER_NOPASSWD:
            return "the entry is encrypted and no password was given";
        case ZIP_ER_CRC:
        case ZIP_ER_ZLIB:
            return "the entry does not decrypt (wrong password or damaged archive)";
        case ZIP_ER_NOZIP:
            return "not a zip archive";
        case ZIP_ER_INCONS:
            return "damaged zip archive";
        case ZIP_ER_NOENT:
            return "no such entry";
        case ZIP_ER_ENCRNOTSUPP:
            return "unsupported encryption";
        default: {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            // The text returned by libzip may belong to the error object, so it is copied before
            // zip_error_fini.
            std::string text = zip_error_strerror(&error);
            zip_error_fini(&error);
            return text;
        }
    }
}

void SetError(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
}

// Brings a name to the form zip archives use, with forward slashes and no leading one:
// \skins\A.xml becomes skins/A.xml.
std::string NormaliseEntryName(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    while (!name.empty() && name.front() == '/') {
        name.erase(name.begin());
    }
    return name;
}

// An entry's size as the archive claims it is checked before anything is read, so that an
// entry claiming gigabytes costs nothing; reading stops at the cap whatever the claim was.
bool ReadEntry(zip_t* archive, zip_int64_t index, const std::string& password, std::string& content,
               std::string& why) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0) {
        why = DescribeZipError(zip_error_code_zip(zip_get_error(archive)));
        return false;
    }
    // The size field means something only when its valid bit is set. Without it, the cap in the
    // read loop below is the one that applies.
    if ((stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > CSkinArchive::kMaxEntryBytes) {
        why = "the entry claims " + std::to_string(stat.size) + " bytes, larger than " +
              std::to_string(CSkinArchive::kMaxEntryBytes) + " bytes";
        return false;
    }
    zip_file_t* file =
        zip_fopen_index_encrypted(archive, index, 0, password.empty() ? nullptr : password.c_str());
    if (file == nullptr) {
        why = DescribeZipError(zip_error_code_zip(zip_get_error(archive)));
        return false;
    }
    content.clear();
    char buffer[16384];
    zip_int64_t count = 0;
    // The size is tested before each append, so content can pass the cap by at most one buffer of
    // 16384 bytes. An entry of exactly the cap is accepted, since the following read returns 0.
    while ((count = zip_fread(file, buffer, sizeof buffer)) > 0 &&
           content.size() <= CSkinArchive::kMaxEntryBytes) {
        content.append(buffer, static_cast<size_t>(count));
    }
    // A count of 0 is the end of the entry and a negative one is a read error, which is also how a
    // failed checksum shows up.
    bool ok = count == 0 && content.size() <= CSkinArchive::kMaxEntryBytes;
    if (content.size() > CSkinArchive::kMaxEntryBytes) {
        why = "the entry is larger than " + std::to_string(CSkinArchive::kMaxEntryBytes) + " bytes";
        content.clear();
    } else if (!ok) {
        // The error belongs to the open entry, so it is read before zip_fclose. Here content may
        // still hold a partial result, so callers should use it only after true.
        why = DescribeZipError(zip_error_code_zip(zip_file_get_error(file)));
    }
    zip_fclose(file);
    return ok;
}

}  // namespace

CSkinArchive::CSkinArchive() = default;
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
CSkinArchive::~CSkinArchive() = default;

bool CSkinArchive::Open(const std::string& path, const std::string& password, std::string* error) {
    win32::files::RegularFileText file = win32::files::ReadRegularFile(path, kMaxArchiveBytes);
    if (!file) {
        impl_.reset();
        SetError(error,
                 "skin archive " + path + ": " +
                     (file.refusal == win32::files::FileRefusal::Missing ||
                              file.refusal == win32::files::FileRefusal::Unreadable
                          ? std::string("cannot open the file")
                          : "the file " + win32::files::DescribeRefusal(file.refusal, kMaxArchiveBytes)));
        return false;
    }
    return OpenBytes(std::move(file.bytes), path, password, error);
}

bool CSkinArchive::OpenBytes(std::string bytes, const std::string& label, const std::string& password,
                             std::string* error) {
    impl_.reset();
    auto impl = std::make_unique<Impl>();
    impl->label = label;
    // The bytes move to their final place before the source is created, because the source points
    // into this string without copying it. Impl lives on the heap, so the later move of the
    // unique_ptr leaves that address unchanged.
    impl->bytes = std::move(bytes);
    impl->password = password;
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* source = zip_source_buffer_create(impl->bytes.data(), impl->bytes.size(), 0, &zipError);
    if (source == nullptr) {
        SetError(error, "skin archive " + label + ": " + zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        return false;
    }
    impl->archive = zip_open_from_source(source, ZIP_RDONLY, &zipError);
    if (impl->archive == nullptr) {
        // Opening takes over the source only on success, so on failure it must be freed here.
        // After success, discarding the archive releases it.
        zip_source_free(source);
        SetError(error, "skin archive " + label + ": " + DescribeZipError(zip_error_code_zip(&zipError)));
        zip_error_fini(&zipError);
        return false;
    }
    zip_error_fini(&zipError);

    // The password is right when it opens the first file entry and the entry's bytes
    // come out whole (ZipCrypto's header check alone lets one wrong password in 256 by).
    zip_int64_t entries = zip_get_num_entries(impl->archive, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* name = zip_get_name(impl->archive, i, 0);
        // Names ending in a slash are directories and have no content to try the password on.
        if (name == nullptr || (*name != '\0' && name[std::char_traits<char>::length(name) - 1] == '/')) {
            continue;
        }
        std::string content;
        std::string why;
        if (!ReadEntry(impl->archive, i, impl->password, content, why)) {
            SetError(error, "skin archive " + label + ": " + why);
            // Returning here destroys the local Impl, and impl_ stays empty.
            return false;
        }
        // One file entry is enough for the trial. Damage in a later entry shows up when Read
        // reaches it.
        break;
    }
    impl_ = std::move(impl);
    return true;
}

bool CSkinArchive::IsOpen() const {
    return impl_ != nullptr;
}

bool CSkinArchive::Read(const std::string& entry, std::string& content, std::string* error) const {
    if (!impl_) {
        SetError(error, "skin archive: not open");
        return false;
    }
    std::string name = NormaliseEntryName(entry);
    // With flags 0 the whole name must match, including its case. A negative result means it was
    // not found.
    zip_int64_t index = zip_name_locate(impl_->archive, name.c_str(), 0);
    if (index < 0) {
        SetError(error, "skin archive " + impl_->label + ": no entry " + name);
        return false;
    }
    std::string why;
    if (!ReadEntry(impl_->archive, index, impl_->password, content, why)) {
        SetError(error, "skin archive " + impl_->label + ": " + name + ": " + why);
        return false;
    }
    return true;
}

}  // namespace DuiLib
