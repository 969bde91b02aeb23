// SubtitleHelper: the speech service's wire formats, the signature of the upgrade request, the
// audio frame the client sends and the result frame it receives.

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/hmac.h>
#include <cryptopp/sha.h>
#include <json/reader.h>

#include <iostream>
#include <memory>

#include "meeting/SubtitleHelper.h"

namespace {

constexpr char kAppUserPrefix[] = "halvodesk";
constexpr int kBase64LineLength = 72;

// The text of a member that must be one (a number reads as its digits); throws
// Json::LogicError for an object or an array, which ends the decoding.
std::string TextOf(const Json::Value& value) {
    return value.isNull() ? std::string() : value.asString();
}

// A member of an object; null for a missing member or a value that is no object.
const Json::Value& MemberOf(const Json::Value& object, const char* name) {
    static const Json::Value kNull;
    if (!object.isObject())
        return kNull;
    const Json::Value* member = object.find(name, name + std::char_traits<char>::length(name));
    return member ? *member : kNull;
}

bool ParseJson(const std::string& text, Json::Value& root) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
}

}  // namespace

std::string SubtitleHelper::AppUserId(const std::string& userId) {
    return std::string(kAppUserPrefix) + "," + userId;
}

std::string SubtitleHelper::SigningText(const std::string& secretId, const std::string& appUserId,
                                        const std::string& timestamp) {
    return secretId + "," + appUserId + "," + timestamp + "," + kRequestPath;
}

std::string SubtitleHelper::MakeSignature(std::string text, std::string key) {
    std::string signature;
    try {
        CryptoPP::HMAC<CryptoPP::SHA256> hmac(reinterpret_cast<const CryptoPP::byte*>(key.data()),
                                              key.size());
        CryptoPP::StringSource source(
            text, true,
            new CryptoPP::HashFilter(
                hmac, new CryptoPP::Base64Encoder(new CryptoPP::StringSink(signature), false)));
    } catch (const CryptoPP::Exception& error) {
        std::cerr << error.what() << std::endl;
        return {};
    }
    std::string safe;
    safe.reserve(signature.size());
    for (char ch : signature) {
        if (ch == '\n')
            continue;
        safe.push_back(ch == '/' ? '_' : ch == '+' ? '-' : ch);
    }
    return safe;
}

std::string SubtitleHelper::EncodeAudioBase64(const std::string& bytes) {
    std::string encoded;
    CryptoPP::StringSource source(
        bytes, true, new CryptoPP::Base64Encoder(new CryptoPP::StringSink(encoded), true, kBase64LineLength));
    return encoded;
}

std::string SubtitleHelper::BuildAudioFrame(const std::string& base64) {
    // The compact JSON writer's text of the frame object (members in name order), written
    // directly: Base64 holds no quote or backslash, so only its line feeds need an escape.
    static const std::string kHead = R"({"endFlag":true,"samples":")";
    static const std::string kTail = R"(","srvSession":{"aue":"raw","dwa":"wpgs","rst":"json"}})";
    std::string frame;
    frame.reserve(kHead.size() + base64.size() + base64.size() / kBase64LineLength + 2 + kTail.size());
    frame += kHead;
    for (size_t at = 0; at < base64.size();) {
        size_t end = base64.find('\n', at);
        if (end == std::string::npos) {
            frame.append(base64, at, std::string::npos);
            break;
        }
        frame.append(base64, at, end - at);
        frame += "\\n";
        at = end + 1;
    }
    frame += kTail;
    return frame;
}

bool SubtitleHelper::DecodeRecognitionFrame(const std::string& frame, std::string& type, std::string& words) {
    type.clear();
    words.clear();
    try {
        Json::Value root;
        if (!ParseJson(frame, root) || TextOf(MemberOf(root, "code")) != "00000")
            return false;
        const Json::Value& data = MemberOf(root, "data");
        Json::Value result;
        if (!ParseJson(TextOf(MemberOf(data, "result")), result))
            return false;
        const Json::Value& sentence = MemberOf(MemberOf(result, "cn"), "st");
        type = TextOf(MemberOf(sentence, "type"));
        const Json::Value& rt = MemberOf(sentence, "rt");
        if (!rt.isArray())
            return false;
        for (const Json::Value& part : rt) {
            const Json::Value& ws = MemberOf(part, "ws");
            if (!ws.isArray())
                continue;
            for (const Json::Value& segment : ws) {
                const Json::Value& cw = MemberOf(segment, "cw");
                if (!cw.isArray())
                    continue;
                for (const Json::Value& candidate : cw)
                    words += TextOf(MemberOf(candidate, "w"));
            }
        }
    } catch (const Json::Exception&) {
        return false;  // a member of the wrong type
    }
    return !words.empty();
}
