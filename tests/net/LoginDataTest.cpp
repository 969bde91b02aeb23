// The login-data check: login replies in each cipher mode become the session's user; every
// inconsistency refuses them with nothing installed; the user parser's own rules.

#include <cryptopp/aes.h>
#include <cryptopp/base64.h>
#include <cryptopp/des.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <sstream>
#include <string>

#include "core/GlobalData.h"
#include "core/LoginUserInfo.h"
#include "core/Md5.h"
#include "core/Text.h"
#include "net/BusinessLogic.h"
#include "support/ScratchHome.h"
#include "win32/testing/Registry.h"

namespace {

// Eight key pieces "p0p0" ... "p7p7".
const std::string kKeyMaterial = "p0p0p1p1p2p2p3p3p4p4p5p5p6p6p7p7";
// In upper case, while SetUp seeds the registry in lower case: the check compares against the
// upper-case form, and exactly.
const std::string kMachineGuid = "00112233-4455-6677-8899-AABBCCDDEEFF";
const std::string kMobile = "13800138000";
// Contains "SECRET", as the other confidential values here do, so that TearDown can find a leak
// into the log with one search.
const std::string kSessionToken = "prefix-SECRET-token-0123456789-suffix";

// Flags words: bit 0 "encrypted", bits 1-2 the cipher, bits 4-9 the pieces of key and IV.
// 0x0150 picks key "p5p5p4p4" and IV "p2p2p3p3"; 0x0060 key "p2p2p3p3" and IV "p7p7p6p6".
constexpr int kAesFlags = 0x0150 | 0x3;
// The low bits 0x3 are binary 011, encrypted with cipher 1 (AES); 0x5 is 101, encrypted with
// cipher 2 (DES). The full words are 0x153 and 0x65.
constexpr int kDesFlags = 0x0060 | 0x5;

template <typename Cipher>
std::string EncryptToBase64(const std::string& plain, const std::string& key, const std::string& iv) {
    // The key length must suit the cipher: 16 bytes as used here for AES, 8 for DES. The filter
    // below keeps a reference to this object, so it has to live until the text is complete.
    typename CryptoPP::CBC_Mode<Cipher>::Encryption encryption(
        reinterpret_cast<const CryptoPP::byte*>(key.data()), key.size(),
        reinterpret_cast<const CryptoPP::byte*>(iv.data()));
    std::string text;
    // With true the source pumps the whole text inside its constructor, so `text` is finished
    // after this statement. The chain owns the filters made with new. The false given to the
    // encoder leaves out line breaks.
    CryptoPP::StringSource(
        plain, true,
        new CryptoPP::StreamTransformationFilter(
            encryption, new CryptoPP::Base64Encoder(new CryptoPP::StringSink(text), false)));
    return text;
}

// The user that a successful check must install. PMI is a number given as text, and the second
// group has no name, to cover conversion and a missing member. UserId and EnterpriseId also feed
// the derived account password.
Json::Value UserData() {
    Json::Value data;
    data["UserId"] = "u-1001";
    data["EnterpriseId"] = "e-77";
    data["Email"] = "li.lei@example.com";
    data["UserName"] = "\xE6\x9D\x8E\xE9\x9B\xB7";  // 李雷
    data["IMId"] = kMobile;
    data["Token"] = "SECRET-token-0123456789";
    data["VAK"] = "SECRET-login-key";
    data["ContactToken"] = "SECRET-contact";
    data["PMI"] = "9876543210";
    data["MeetingCapability"] = 3;
    data["IsVip"] = true;
    data["IsPersonal"] = true;
    data["ApiDomain"] = "https://api.vip.example";
    data["Groups"][0]["Id"] = "g1";
    data["Groups"][0]["Name"] = "Sales";
    data["Groups"][0]["AreaBelong"] = "North";
    data["Groups"][1]["Id"] = "g2";
    data["SubtitleAndSummary"] = true;
    return data;
}

// Builds the block that gets protected: three check values and the user below "Data". An empty
// check value is still a member, but the check treats it as not named.
Json::Value Payload(const std::string& mobile, const std::string& token, const std::string& device) {
    Json::Value payload;
    payload["CheckMobile"] = mobile;
    payload["CheckToken"] = token;
    payload["CheckDeviceUUID"] = device;
    payload["Data"] = UserData();
    return payload;
}

// A login reply's data: the outer members and the protected block with `payload` in it,
// enciphered as `flags` says.
Json::Value LoginData(const Json::Value& payload, int flags = 0,
                      const std::string& keyMaterial = kKeyMaterial) {
    const std::string plain = JsonToString(payload);
    // Flags other than the two constants keep the plain JSON. That suits 0 and also 1, which has
    // the encrypted bit set but cipher 0.
    std::string options = plain;
    // The flags pick 8 characters each for key and IV; AES needs 16, so both are repeated once.
    // DES takes its 8 as they are.
    if (flags == kAesFlags)
        options = EncryptToBase64<CryptoPP::AES>(plain, "p5p5p4p4p5p5p4p4", "p2p2p3p3p2p2p3p3");
    else if (flags == kDesFlags)
        options = EncryptToBase64<CryptoPP::DES>(plain, "p2p2p3p3", "p7p7p6p6");
    // The outer data is a complete user as well, with another UserId, so a reader that took the
    // user from the wrong level would be noticed.
    Json::Value login = UserData();
    login["UserId"] = "outer-user";
    login["CId"] = keyMaterial;
    login["Options"] = options;
    login["CVersion"] = flags;
    return login;
}

// Names all three check values. It passes when kMobile is the expected mobile, and its token
// "SECRET-token" is a part of kSessionToken.
Json::Value ValidLoginData(int flags = 0) {
    return LoginData(Payload(kMobile, "SECRET-token", kMachineGuid), flags);
}

class LoginDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(win32::testing::SeedRegistryString(HKEY_LOCAL_MACHINE,
                                                       L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid",
                                                       L"00112233-4455-6677-8899-aabbccddeeff"));
        // The default logger is replaced by one that writes into log_, which lets the tests read
        // messages. The old one is kept for TearDown.
        previousLogger_ = spdlog::default_logger();
        spdlog::set_default_logger(std::make_shared<spdlog::logger>(
            "login-data-test", std::make_shared<spdlog::sinks::ostream_sink_mt>(log_)));

        // A user and options of an earlier sign-in that a refusal must leave alone.
        session().resetSession();
        LoginUserInfo earlier;
        earlier.UserId = L"earlier-user";
        session().setLoginInfo(earlier);
        session().setOptionFlags(OptionFlags{});
    }
    void TearDown() override {
        // Runs after each test, so no path tried here, accepted or refused, may log a confidential
        // value.
        EXPECT_EQ(log_.str().find("SECRET"), std::string::npos) << log_.str();
        // The replaced logger's sink refers to log_, so it must stop being the default before that
        // member is destroyed.
        spdlog::set_default_logger(previousLogger_);
        session().resetSession();
        session().setOptionFlags(OptionFlags{});
    }

    static gdata::GlobalData& session() { return gdata::GlobalData::getInstance(); }
    static CBusinessLogic& logic() { return CBusinessLogic::GetInstance(); }

    bool Apply(const Json::Value& login, const std::string& mobile, const std::string& token,
               std::string& plain) {
        // Both expected values are set before each call because a check uses them up. An empty
        // text means that nothing is expected for that value.
        logic().SetCheckMobile(mobile);
        logic().SetCheckToken(token);
        return logic().ApplyLoginData(login, plain);
    }

    void ExpectNothingApplied(const std::string& plain) {
        // Callers that pass in "stale" also prove that a refusal clears the output instead of
        // leaving it untouched.
        EXPECT_EQ(plain, "");
        ASSERT_NE(session().getLoginInfo(), nullptr);
        EXPECT_EQ(session().getLoginInfo()->UserId, L"earlier-user");
        EXPECT_FALSE(session().getOptionFlags().SubtitleAndSummary);
    }

    testsupport::ScratchHome home_;
    std::ostringstream log_;
    std::shared_ptr<spdlog::logger> previousLogger_;
};

TEST_F(LoginDataTest, EachCipherModeInstallsTheUserOfTheProtectedBlock) {
    // The account password is the first 20 characters of the MD5 text of UserId followed directly
    // by EnterpriseId, here "u-1001" and "e-77".
    const std::string expectedPassword = Md5String("u-1001e-77").substr(0, 20);
    for (int flags : {0, 1, kDesFlags, kAesFlags}) {
        SCOPED_TRACE(flags);
        // Cleared on each pass, so the true value checked at the end comes from this mode and not
        // from the one before.
        session().setOptionFlags(OptionFlags{});
        std::string plain = "stale";
        ASSERT_TRUE(Apply(ValidLoginData(flags), kMobile, "", plain));
        // The output is the "Data" part alone, written as JSON again, without the check values
        // around it.
        EXPECT_EQ(plain, JsonToString(UserData()));

        auto user = session().getLoginInfo();
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->UserId, L"u-1001");  // from inside the block, not the outer data
        EXPECT_EQ(user->UserName, L"\u674E\u96F7");
        EXPECT_EQ(user->Token, L"SECRET-token-0123456789");
        // Exceeds 32 bits (the largest unsigned value is 4294967295), so the text must be
        // converted with a 64-bit type.
        EXPECT_EQ(user->PMI, 9876543210);
        EXPECT_EQ(user->MeetingCapability, 3);
        EXPECT_TRUE(user->IsVip);
        EXPECT_TRUE(user->IsPersonal);
        EXPECT_FALSE(user->UpdatePwd);
        EXPECT_EQ(user->AccountPassword, std::wstring(expectedPassword.begin(), expectedPassword.end()));
        ASSERT_EQ(user->Groups.size(), 2u);
        EXPECT_EQ(user->Groups[0].Name, L"Sales");
        EXPECT_EQ(user->Groups[0].AreaBelong, L"North");
        EXPECT_EQ(user->Groups[1].Id, L"g2");
        EXPECT_EQ(user->Groups[1].Name, L"");
        EXPECT_TRUE(session().getOptionFlags().SubtitleAndSummary);
    }
}

TEST_F(LoginDataTest, AnInconsistentBlockIsRefusedWithNothingApplied) {
    const std::string lowerGuid = "00112233-4455-6677-8899-aabbccddeeff";
    // The token rule has a direction: the block's token must be contained in the expected one.
    // "SECRET-token-X" is not inside "SECRET-token", and kSessionToken with "!" added is one
    // character too long. The device is compared with case, so the same GUID in lower case is
    // refused.
    struct Case {
        const char* what;
        Json::Value payload;
        std::string mobile, token;
    } cases[] = {
        {"no check member", Payload("", "", ""), kMobile, kSessionToken},
        {"nothing expected", Payload(kMobile, "SECRET-token", kMachineGuid), "", ""},
        {"other mobile", Payload("13900139000", "", kMachineGuid), kMobile, ""},
        {"token not inside", Payload(kMobile, "SECRET-token-X", ""), kMobile, "SECRET-token"},
        {"token longer", Payload("", kSessionToken + "!", ""), "", kSessionToken},
        {"device differs in case", Payload(kMobile, "", lowerGuid), kMobile, ""},
        {"other device", Payload(kMobile, "", "FFFFFFFF-4455-6677-8899-AABBCCDDEEFF"), kMobile, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Plain and AES blocks must be refused alike, since the check works on the deciphered
        // content.
        for (int flags : {0, kAesFlags}) {
            std::string plain = "stale";
            EXPECT_FALSE(Apply(LoginData(c.payload, flags), c.mobile, c.token, plain));
            ExpectNothingApplied(plain);
            // The check is also called directly, without the installing step. ApplyLoginData has
            // used up the expected values, so they are set again first.
            std::string checked = "stale";
            logic().SetCheckMobile(c.mobile);
            logic().SetCheckToken(c.token);
            EXPECT_FALSE(
                logic().ParseCiphertextLoginDataAndCheckConsistency(LoginData(c.payload, flags), checked));
            EXPECT_EQ(checked, "");
        }
    }
    // The log gathers over all rows, so this asks that each of the four reasons was given at least
    // once, not which row gave it.
    const std::string log = log_.str();
    for (const char* line : {" The flag value is null!", " The phone numbers are different!",
                             " The token value is inconsistent!", " Set different DeviceUUID\xEF\xBC\x81"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(LoginDataTest, PartialNamesPassWhenTheyAgree) {
    // A value takes part in the comparison when both sides have it. In the first row the token
    // "SECRET-token-0123" lies inside kSessionToken; in the second the token is empty on both
    // sides and the device decides.
    struct Case {
        const char* what;
        Json::Value payload;
        std::string mobile, token;
    } cases[] = {
        {"token is a part of the expected one", Payload(kMobile, "SECRET-token-0123", ""), kMobile,
         kSessionToken},
        {"only the device is named", Payload("", "", kMachineGuid), kMobile, ""},
        {"mobile named, only a token expected", Payload("13900139000", "", ""), "", kSessionToken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string plain;
        EXPECT_TRUE(Apply(LoginData(c.payload, kDesFlags), c.mobile, c.token, plain));
        EXPECT_EQ(session().getLoginInfo()->UserId, L"u-1001");
    }
}

TEST_F(LoginDataTest, TheExpectedValuesLastForOneCheckWhateverItsOutcome) {
    std::string plain;
    // This check fails on the mobile, and even so it uses up the expected value.
    EXPECT_FALSE(Apply(LoginData(Payload("13900139000", "", "")), kMobile, "", plain));
    // Nobody set them again: the next check has nothing to compare with.
    EXPECT_FALSE(logic().ApplyLoginData(ValidLoginData(), plain));
    ExpectNothingApplied(plain);

    // Now the same after a success. The user is installed by this call, so the refusal that
    // follows is judged by its return value alone.
    ASSERT_TRUE(Apply(ValidLoginData(), kMobile, "", plain));
    EXPECT_FALSE(logic().ApplyLoginData(ValidLoginData(), plain));
}

TEST_F(LoginDataTest, IdentityVerificationOfTheOuterDataRefuses) {
    Json::Value login = ValidLoginData(kAesFlags);
    // The rest of the reply is valid, so the refusal can come from this outer flag alone.
    login["IDVerifyRequired"] = true;
    std::string plain = "stale";
    EXPECT_FALSE(Apply(login, kMobile, "", plain));
    ExpectNothingApplied(plain);

    // The same flag inside the block is only a field of the new user.
    Json::Value payload = Payload(kMobile, "", kMachineGuid);
    payload["Data"]["IDVerifyRequired"] = true;
    ASSERT_TRUE(Apply(LoginData(payload, kAesFlags), kMobile, "", plain));
    EXPECT_TRUE(session().getLoginInfo()->IDVerifyRequired);
}

TEST_F(LoginDataTest, BrokenProtectedBlocksAreRefused) {
    const Json::Value payload = Payload(kMobile, "", kMachineGuid);
    std::string plain;

    // Seven pieces: refused without a word; two characters more: refused as an error.
    EXPECT_FALSE(Apply(LoginData(payload, 0, kKeyMaterial.substr(0, 28)), kMobile, "", plain));
    // Must be read before the next call, because the log is never emptied and that call adds the
    // words searched for. A piece has 4 characters: 28 make seven whole pieces, 30 leave half a
    // piece over.
    EXPECT_EQ(log_.str().find("abnormal error"), std::string::npos) << log_.str();
    EXPECT_FALSE(Apply(LoginData(payload, 0, kKeyMaterial.substr(0, 30)), kMobile, "", plain));
    EXPECT_NE(log_.str().find("abnormal error"), std::string::npos);
    ExpectNothingApplied(plain);

    Json::Value wrongCipher = LoginData(payload, kAesFlags);
    // The text is still AES, but these flags select DES and other pieces for key and IV.
    wrongCipher["CVersion"] = kDesFlags;
    Json::Value notBase64 = LoginData(payload, kAesFlags);
    notBase64["Options"] = "%%%";
    Json::Value notJson = LoginData(payload);
    notJson["Options"] = "{\"CheckMobile\":";
    Json::Value textFlags = LoginData(payload);
    // The flags must be a number; the text "1" is not converted.
    textFlags["CVersion"] = "1";
    Json::Value subtitleAsText = payload;
    // The block itself is in order here and its check values agree, so this failure comes late,
    // while the option is read. The earlier user must survive that as well.
    subtitleAsText["Data"]["SubtitleAndSummary"] = "yes";
    Json::Value noData = payload;
    noData.removeMember("Data");
    // The last two are no objects at all, a null and a plain text, and must be refused like the
    // damaged replies.
    for (const Json::Value& login : {wrongCipher, notBase64, notJson, textFlags, LoginData(subtitleAsText),
                                     LoginData(noData), Json::Value(), Json::Value("text")}) {
        EXPECT_FALSE(Apply(login, kMobile, "", plain)) << JsonToString(login);
        ExpectNothingApplied(plain);
    }
}

TEST_F(LoginDataTest, UserParserReadsMembersUntilTheFirstWrongType) {
    struct Case {
        const char* json;
        int64_t pmi;
    } numbers[] = {
        {R"({"PMI":"12345abc"})", 12345},
        {R"({"PMI":12345})", 12345},
        {R"({"PMI":"abc"})", 0},
        {R"({})", 0},
        {R"({"PMI":"99999999999999999999"})", INT64_MAX},
    };
    // PMI is read up to the first character that is no digit: "12345abc" gives 12345, "abc" gives
    // 0, and a value too large for 64 bits stops at INT64_MAX. None of these, nor a missing PMI,
    // fails the parse.
    for (const Case& c : numbers) {
        LoginUserInfo user;
        EXPECT_TRUE(logic().ParseLoginUserInfo(c.json, user)) << c.json;
        EXPECT_EQ(user.PMI, c.pmi) << c.json;
        // A successful parse sets the password even when the JSON names neither id.
        EXPECT_EQ(user.AccountPassword.size(), 20u);
    }

    // Texts take numbers as their decimal text; a flag that is text ends the parse there.
    LoginUserInfo user;
    EXPECT_FALSE(logic().ParseLoginUserInfo(
        R"({"UserId":42,"Authority":"admin","UpdatePwd":"yes","IsVip":true,"ShowContacts":true})", user));
    // Members read before the failure keep their values; there is no rollback, so a caller must
    // not use the user after false. IsVip is behind the bad flag and stays false, and the
    // password, derived after the members, stays empty.
    EXPECT_EQ(user.UserId, L"42");
    EXPECT_EQ(user.Authority, L"admin");
    EXPECT_FALSE(user.IsVip);
    EXPECT_EQ(user.AccountPassword, L"");
    EXPECT_NE(log_.str().find("JSON data parsing exceptions: "), std::string::npos);

    // The first three have a member of the wrong type; the others are empty, cut short or have a
    // root that is no object.
    for (const char* bad : {R"({"Groups":{"Id":"g1"}})", R"({"Groups":["g1"]})",
                            R"({"ContactExpires":"soon"})", "", "null", "[1,2]", "{\"UserId\":", "42"}) {
        LoginUserInfo other;
        EXPECT_FALSE(logic().ParseLoginUserInfo(bad, other)) << bad;
    }
    // Comments are allowed.
    LoginUserInfo commented;
    EXPECT_TRUE(logic().ParseLoginUserInfo("{ /* stored */ \"UserId\": \"u\" }", commented));
    EXPECT_EQ(commented.UserId, L"u");
}

TEST_F(LoginDataTest, SubtitleOptionParser) {
    EXPECT_TRUE(logic().ParseSubtitleVisible(R"({"SubtitleAndSummary":true})"));
    EXPECT_TRUE(session().getOptionFlags().SubtitleAndSummary);
    // Text that cannot be parsed and a value of the wrong type both leave the stored option as it
    // was, still true from the first call.
    EXPECT_FALSE(logic().ParseSubtitleVisible("{"));
    EXPECT_FALSE(logic().ParseSubtitleVisible(R"({"SubtitleAndSummary":"on"})"));
    EXPECT_TRUE(session().getOptionFlags().SubtitleAndSummary);
    // A valid object without the member counts as an answer of false and does overwrite the stored
    // true.
    EXPECT_TRUE(logic().ParseSubtitleVisible(R"({"Other":1})"));
    EXPECT_FALSE(session().getOptionFlags().SubtitleAndSummary);
}

}  // namespace
