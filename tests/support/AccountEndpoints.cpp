/*
 * Serves three account routes on a TestService and keeps each decoded request for the test to
 * inspect. The constructor registers a handler per route through Serve, whose wrapper parses the
 * body, locks the shared State, lets the handler record the request and choose the reply, then
 * counts it and wakes waiters. A test scripts replies with Answer, blocks in WaitFor and then
 * reads copies of the records. All of this goes through one mutex, and handlers run while it is
 * held.
 */
#include "support/AccountEndpoints.h"
#include "support/JsonBody.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <json/reader.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace testsupport {

namespace {

// Looks below HALVO_SOURCE_DIR, or the working directory when that is unset. A file that cannot be
// read gives an empty string, which makes Decrypt return "".
std::string ReadKeyFile() {
    const char* source = std::getenv("HALVO_SOURCE_DIR");
    std::ifstream in(std::string(source != nullptr ? source : ".") + "/tests/core/data/rsa-test-private.pem");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string DecodeBase64(const std::string& text) {
    // Four characters decode to three bytes; the extra three leave room for an incomplete last
    // group.
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    const int length =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (length < 0 || text.size() % 4 != 0)
        return "";
    // EVP_DecodeBlock counts padding as decoded zero bytes, so they are cut off here: "QUI="
    // reports 3 bytes, of which one is padding, and "AB" remains.
    size_t padding = 0;
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
        ++padding;
    bytes.resize(static_cast<size_t>(length) - padding);
    return bytes;
}

// Gives lower-case digits, high half first: byte 0xAF becomes "af". The signature is compared as
// text, so an upper-case one does not match.
std::string Md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xF];
    }
    return hex;
}

}  // namespace

Json::Value AccountEndpoints::ParseBody(const std::string& body) {
    return ParseJsonObject(body);
}

namespace {

// A missing field or one of another type gives "", so a number is not silently converted to text.
std::string Text(const Json::Value& body, const char* key) {
    return body[key].isString() ? body[key].asString() : "";
}

}  // namespace

struct AccountEndpoints::State {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::map<std::string, Reply> answers;
    std::map<std::string, size_t> counts;
    std::vector<CodeRequest> codes;
    std::vector<ResetRequest> resets;
    std::vector<NameChange> names;

    // The caller must hold `mutex`. A path without a scripted answer gets the success reply.
    Reply AnswerFor(const std::string& path) const {
        auto found = answers.find(path);
        return found != answers.end() ? found->second : Reply::Json(R"({"Code":0,"Message":"ok"})");
    }
};

std::string AccountEndpoints::Decrypt(const std::string& base64) {
    const std::string pem = ReadKeyFile();
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (key == nullptr)
        return "";
    const std::string cipher = DecodeBase64(base64);
    std::string plain;
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key, nullptr);
    size_t length = 0;
    // The first EVP_PKEY_decrypt has no output buffer and only reports an upper bound for the
    // size. The second decrypts and sets the true length, which is shorter because of the padding,
    // hence the second resize.
    if (context != nullptr && EVP_PKEY_decrypt_init(context) > 0 &&
        EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) > 0 &&
        EVP_PKEY_decrypt(context, nullptr, &length, reinterpret_cast<const unsigned char*>(cipher.data()),
                         cipher.size()) > 0) {
        plain.resize(length);
        if (EVP_PKEY_decrypt(context, reinterpret_cast<unsigned char*>(plain.data()), &length,
                             reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size()) > 0) {
            plain.resize(length);
        } else {
            // Drops the zero-filled buffer, so a failure gives "" and not a string of null bytes.
            plain.clear();
        }
    }
    EVP_PKEY_CTX_free(context);
    EVP_PKEY_free(key);
    return plain;
}

CodeRequest AccountEndpoints::ReadCodeRequest(const RecordedRequest& request, const Json::Value& body) {
    CodeRequest code;
    code.request = request;
    const std::string decrypted = Decrypt(Text(body, "Mobile"));
    const size_t colon = decrypted.find(':');
    // Without a colon substr takes the whole text, so `mobile` is still filled while the timestamp
    // stays empty and the signature counts as invalid.
    code.mobile = decrypted.substr(0, colon);
    code.timestamp = colon != std::string::npos ? decrypted.substr(colon + 1) : "";
    // For the decrypted text "123:456" and a RID header of "r1", "Sign" must be the MD5 of
    // "123:456:r1".
    code.signValid =
        colon != std::string::npos && Text(body, "Sign") == Md5Hex(decrypted + ":" + request.Header("RID"));
    return code;
}

AccountEndpoints::AccountEndpoints(TestService& service) : state_(std::make_shared<State>()) {
    Serve(service, kCodePath, [](State& state, const RecordedRequest& request, const Json::Value& body) {
        CodeRequest code = ReadCodeRequest(request, body);
        // Recorded before the signature decides the reply, so a test can also inspect a rejected
        // request.
        state.codes.push_back(code);
        return code.signValid ? state.AnswerFor(kCodePath)
                              : Reply::Json(R"({"Code":1001,"Message":"sign error"})");
    });
    Serve(service, kResetPath, [](State& state, const RecordedRequest& request, const Json::Value& body) {
        ResetRequest reset;
        reset.request = request;
        reset.token = request.Header("v-token");
        reset.mobile = Text(body, "Mobile");
        reset.newPassword = Decrypt(Text(body, "NewPassword"));
        reset.vcode = Text(body, "VCode");
        // The type check comes first because asInt throws on a string; a level sent as "1" is thus
        // recorded as false.
        reset.pwdLevelIsIntegerOne = body["PwdLevel"].isIntegral() && body["PwdLevel"].asInt() == 1;
        state.resets.push_back(reset);
        return state.AnswerFor(kResetPath);
    });
    Serve(service, kNamePath, [](State& state, const RecordedRequest& request, const Json::Value& body) {
        NameChange change;
        change.request = request;
        change.token = request.Header("v-token");
        change.name = Text(body, "Name");
        state.names.push_back(change);
        return state.AnswerFor(kNamePath);
    });
}

void AccountEndpoints::Serve(TestService& service, const char* path, Handler handler) {
    // The service holds the route's callback, so a strong pointer in it would keep the state alive
    // after this object is gone.
    std::weak_ptr<State> weak = state_;
    service.On("POST", path, [weak, path, handler](const RecordedRequest& request) {
        // The strong pointer keeps the state alive until this request is answered, even if the
        // endpoints are destroyed meanwhile.
        std::shared_ptr<State> state = weak.lock();
        if (!state)
            return Reply::Status(503);
        const Json::Value body = ParseJsonObject(request.body);
        std::lock_guard<std::mutex> lock(state->mutex);
        Reply reply = handler(*state, request, body);
        // Counted after the handler recorded the request and under the same lock, so once WaitFor
        // returns true the record is there to read.
        ++state->counts[path];
        state->changed.notify_all();
        return reply;
    });
}

void AccountEndpoints::Answer(const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->answers[path] = std::move(reply);
}

// Like the two getters below, returns a copy made under the lock, so the caller can walk through
// it while further requests arrive.
std::vector<CodeRequest> AccountEndpoints::CodeRequests() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->codes;
}

std::vector<ResetRequest> AccountEndpoints::Resets() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->resets;
}

std::vector<NameChange> AccountEndpoints::NameChanges() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->names;
}

bool AccountEndpoints::WaitFor(const std::string& path, std::size_t count,
                               std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(state_->mutex);
    // The count is the total since construction, so waiting for a second request on a path means
    // asking for 2. Requests that came earlier satisfy it at once, a path not yet requested starts
    // at 0, and a timeout gives false.
    return state_->changed.wait_for(lock, timeout, [&] { return state_->counts[path] >= count; });
}

}  // namespace testsupport
