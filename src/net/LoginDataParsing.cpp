// The login-data parsers of CBusinessLogic: the user record, the protected block and its
// consistency check, and the subtitle option. None of them throws, and none logs the text it
// was given: its secrets (tokens, the login key, the payload) must stay out of the log.

#include <json/reader.h>
#include <json/value.h>

#include <cctype>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Crypto.h"
#include "core/GlobalData.h"
#include "core/Log.h"
#include "core/LoginUserInfo.h"
#include "core/Md5.h"
#include "core/SystemHelpers.h"
#include "core/Text.h"
#include "net/BusinessLogic.h"

namespace {

constexpr size_t kKeyPieceLength = 4;
// With pieces of four characters, this makes 32 characters the shortest "CId" that is accepted.
constexpr size_t kMinimumKeyPieces = 8;
constexpr size_t kAccountPasswordLength = 20;

// Parses JSON text, comments allowed but not kept. False for text that does not parse or
// whose value is null.
bool ParseJsonText(const std::string& text, Json::Value& root) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    root = Json::Value();
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors))
        return false;
    // The text "null" parses without error but is refused here; otherwise a caller could take it
    // for a record whose members are all missing and read every one as its default.
    return !root.isNull();
}

// The value of the leading decimal digits of `text`, 0 when it starts with none; a value too
// large for 64 bits stops at the largest one.
int64_t LeadingDigitsToInt64(const std::string& text) {
    int64_t value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        int digit = c - '0';
        // Tested before multiplying, because signed overflow is undefined. With value
        // 922337203685477580 a digit 7 still fits and gives exactly the largest int64_t, while a
        // digit 8 makes the right side 922337203685477579 and returns the limit.
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10)
            return std::numeric_limits<int64_t>::max();
        value = value * 10 + digit;
    }
    return value;
}

// A missing or null member gives an empty text, and numbers and booleans are converted to text. An
// array or object as the member throws Json::LogicError, which the calling parser has to catch.
std::wstring Text(const Json::Value& object, const char* member) {
    return Utf8ToWide(object[member].asString());
}

// The first twenty hex digits of MD5 of the user id followed by the enterprise id: the
// password of the user's IM and meeting-engine logins.
std::wstring DeriveAccountPassword(const LoginUserInfo& user) {
    // The order of the two ids and the absence of a separator are part of the result; changing
    // either, or the encoding, gives a different password for the same user.
    std::string digest = Md5String(WideToAnsi(user.UserId + user.EnterpriseId));
    return AnsiToWide(digest.substr(0, kAccountPasswordLength));
}

// "CId" cut into its pieces of four characters; throws for a length that does not divide.
std::vector<std::string> CutKeyPieces(const std::string& keyMaterial) {
    // An empty text passes this test and gives no pieces, so the caller has to check the number of
    // pieces as well.
    if (keyMaterial.size() % kKeyPieceLength != 0)
        throw std::length_error("key material is not made of whole pieces");
    std::vector<std::string> pieces;
    for (size_t offset = 0; offset < keyMaterial.size(); offset += kKeyPieceLength)
        pieces.push_back(keyMaterial.substr(offset, kKeyPieceLength));
    return pieces;
}

// The payload text of "Options": decrypted when bit 0 of the flags word says so, with the
// cipher that bits 1-2 choose (2 DES, 1 AES); as it stands otherwise.
std::string DecryptOptions(const std::string& options, int flags, const std::vector<std::string>& pieces) {
    if ((flags & 1) == 0)
        return options;
    // The XOR swaps the two choices. Flags 5 (binary 101) have 2 in bits 1-2, which becomes 1 and
    // selects DES; flags 3 (binary 011) have 1 there, which becomes 2 and selects AES. The values
    // 0 and 3 in those bits become 3 and 0, match neither cipher and leave the text as it stands.
    const int cipher = ((flags >> 1) & 3) ^ 3;
    // The decoders get only the low 16 bits of the flags, including the bits already examined
    // here.
    const auto flagsWord = static_cast<uint16_t>(flags);
    if (cipher == 1)
        return DES_DecodeUserInfo(options, flagsWord, pieces);
    if (cipher == 2)
        return AES_DecodeUserInfo(options, flagsWord, pieces);
    return options;
}

}  // namespace

// Fills the record member by member, so after a false return it may hold the members read before
// the error and must not be used. A missing member reads as empty, 0 or false and is no error; a
// member of an unconvertible type, such as a text where asInt is called, ends the parse.
bool CBusinessLogic::ParseLoginUserInfo(const std::string& jsonText, LoginUserInfo& user) {
    Json::Value root;
    if (!ParseJsonText(jsonText, root) || !root.isObject()) {
        LOGE << "[ParseLoginUserInfo] the local user json could not be parsed";
        return false;
    }
    try {
        user.UserId = Text(root, "UserId");
        user.Email = Text(root, "Email");
        user.TamsuId = Text(root, "TamsuId");
        user.IMId = Text(root, "IMId");
        user.EnterpriseId = Text(root, "EnterpriseId");
        user.UserName = Text(root, "UserName");
        // Read through its text form, so the number may arrive as a JSON number or as a string.
        // "123 456" gives 123, and a missing member gives 0.
        user.PMI = LeadingDigitsToInt64(root["PMI"].asString());
        user.ApiTicket = Text(root, "ApiTicket");
        user.Token = Text(root, "Token");
        user.ContactToken = Text(root, "ContactToken");
        user.VAK = Text(root, "VAK");
        user.Authority = Text(root, "Authority");
        user.UpdatePwd = root["UpdatePwd"].asBool();
        user.MeetingCapability = root["MeetingCapability"].asInt();
        user.WebinarCapability = root["WebinarCapability"].asInt();
        user.ContactExpires = root["ContactExpires"].asInt();
        user.AllowCustomLive = root["AllowCustomLive"].asBool();
        user.ApiDomain = Text(root, "ApiDomain");
        user.H5Domain = Text(root, "H5Domain");
        user.IsVip = root["IsVip"].asBool();
        user.Is1080P = root["Is1080P"].asBool();
        user.BindingPellum = root["BindingPellum"].asBool();

        // A missing list counts as no groups. The type is tested because iterating over a JSON
        // object would also work and would treat its member values as groups.
        const Json::Value& groups = root["Groups"];
        if (!groups.isNull() && !groups.isArray())
            throw Json::LogicError("Groups is not an array");
        // Groups are appended to those the record already holds, so the caller should pass a fresh
        // record.
        for (const Json::Value& group : groups)
            user.Groups.push_back({Text(group, "Id"), Text(group, "Name"), Text(group, "AreaBelong")});

        // Needs UserId and EnterpriseId, so it must stay after the lines that read them.
        user.AccountPassword = DeriveAccountPassword(user);

        user.IsPersonal = root["IsPersonal"].asBool();
        user.HaveContacts = root["HaveContacts"].asBool();
        user.IDVerifyRequired = root["IDVerifyRequired"].asBool();
        user.ShowContacts = root["ShowContacts"].asBool();
        return true;
    } catch (const Json::Exception& error) {
        LOGI << "[ParseLoginUserInfo]  JSON data parsing exceptions: " << error.what();
    } catch (...) {
        LOGI << "[ParseLoginUserInfo] JSON data resolves unknown exceptions!";
    }
    return false;
}

// Cuts the key material, decrypts and parses the payload, then compares its check values with the
// remembered mobile number and token and with this machine's id. The output is emptied first and
// filled only after every check has passed, so on false it holds nothing from the payload.
bool CBusinessLogic::ParseCiphertextLoginDataAndCheckConsistency(const Json::Value& loginData,
                                                                 std::string& plainData) {
    static const char kName[] = "ParseCiphertextLoginDataAndCheckConsistency";
    plainData.clear();
    try {
        const std::string keyMaterial = loginData["CId"].asString();
        const std::string options = loginData["Options"].asString();
        const int flags = loginData["CVersion"].asInt();

        // Throws for a length such as 33; the handler below turns that into a false return.
        const std::vector<std::string> pieces = CutKeyPieces(keyMaterial);
        if (pieces.size() < kMinimumKeyPieces)
            return false;

        Json::Value payload;
        if (!ParseJsonText(DecryptOptions(options, flags, pieces), payload) || !payload.isObject()) {
            LOGE << "[" << kName << "] the login data payload json could not be parsed";
            return false;
        }
        const std::string checkMobile = payload["CheckMobile"].asString();
        const std::string checkToken = payload["CheckToken"].asString();
        const std::string checkDevice = payload["CheckDeviceUUID"].asString();
        // Serialised before the checks but kept in a local, so that a refused payload never
        // reaches the caller.
        std::string data = JsonToString(payload["Data"]);

        std::string expectedMobile;
        std::string expectedToken;
        {
            // Both values are copied under one lock, so they belong together, and the lock is
            // released before the comparisons, the machine id lookup and the logging.
            std::lock_guard<std::mutex> lock(checkMutex_);
            expectedMobile = checkMobile_;
            expectedToken = checkToken_;
        }
        // The first condition that holds decides the refusal. Number and token are compared only
        // when both sides have one, the device id whenever the payload brings one. The token need
        // not be equal: the payload's value may be any part of the remembered one, so "123"
        // matches "xyz123".
        const char* refusal = nullptr;
        if (checkMobile.empty() && checkToken.empty() && checkDevice.empty())
            refusal = " The flag value is null!";
        else if (expectedMobile.empty() && expectedToken.empty())
            refusal = " The flag value is null!";
        else if (!expectedMobile.empty() && !checkMobile.empty() && expectedMobile != checkMobile)
            refusal = " The phone numbers are different!";
        else if (!expectedToken.empty() && !checkToken.empty() &&
                 expectedToken.find(checkToken) == std::string::npos)
            refusal = " The token value is inconsistent!";
        else if (!checkDevice.empty() && checkDevice != GetMachineGuid())
            refusal = " Set different DeviceUUID\xEF\xBC\x81";  // ends with a full-width "!"
        if (refusal) {
            LOGE << kName << refusal;
            return false;
        }
        plainData = std::move(data);
        return true;
    } catch (const std::exception& error) {
        LOGI << "[" << kName << "]"
             << " abnormal error,  " << error.what();
    } catch (...) {
        LOGE << "[" << kName << "]"
             << " abnormal error";
    }
    plainData.clear();
    return false;
}

// Writes the output only on success; on false it keeps the caller's value. A missing option reads
// as false and still counts as success, while a root that is an array, or an option given as text,
// throws and returns false.
bool CBusinessLogic::ReadSubtitleVisible(const std::string& jsonText, bool& visible) {
    Json::Value root;
    if (!ParseJsonText(jsonText, root)) {
        LOGE << "[ParseSubtitleVisible] the subtitle configuration json could not be parsed";
        return false;
    }
    try {
        visible = root["SubtitleAndSummary"].asBool();
        return true;
    } catch (const Json::Exception& error) {
        LOGI << "[ParseSubtitleVisible]  JSON data parsing exceptions: " << error.what();
    } catch (...) {
        LOGI << "[ParseSubtitleVisible] JSON data resolves unknown exceptions!";
    }
    return false;
}

// Reads into a local first, so text that cannot be parsed leaves the shared option flags as they
// were.
bool CBusinessLogic::ParseSubtitleVisible(const std::string& jsonText) {
    bool visible = false;
    if (!ReadSubtitleVisible(jsonText, visible))
        return false;
    gdata::GlobalData::getInstance().updateOptionFlags(
        [visible](OptionFlags& options) { options.SubtitleAndSummary = visible; });
    return true;
}
