#include "support/PagesEndpoint.h"

#include <Poco/UnicodeConverter.h>
#include <json/reader.h>

#include <condition_variable>
#include <map>
#include <mutex>

namespace testsupport {

struct PagesEndpoint::State {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::map<std::string, std::size_t> hits;

    void Hit(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        ++hits[path];
        changed.notify_all();
    }
};

// Registers `reply` at `path`, counting each request in the state while it exists.
void PagesEndpoint::Serve(const std::string& path, Reply reply) {
    std::weak_ptr<State> weak = state_;
    service_.On("GET", path, [weak, reply](const RecordedRequest& request) {
        std::shared_ptr<State> state = weak.lock();
        if (!state)
            return Reply::Status(503);
        state->Hit(request.path);
        return reply;
    });
}

PagesEndpoint::PagesEndpoint(TestService& service) : service_(service), state_(std::make_shared<State>()) {}

void PagesEndpoint::Add(const std::string& path, std::string html, int status) {
    Serve(path, Reply::Text(std::move(html), status, "text/html; charset=utf-8"));
}

void PagesEndpoint::Redirect(const std::string& path, const std::string& location, int status) {
    Reply reply = Reply::Status(status);
    reply.headers.emplace_back("Location", location);
    Serve(path, reply);
}

void PagesEndpoint::AddRecorder(const std::string& path, const std::vector<std::string>& functions,
                                const std::string& body) {
    Add(path, "<!DOCTYPE html>\n<html><head><title>recorder</title>\n<script>\n" + RecorderScript(functions) +
                  "</script>\n</head><body>\n" + body + "\n</body></html>\n");
}

std::string PagesEndpoint::Url(const std::string& path) const {
    std::string base = service_.BaseUrl();
    return base.substr(0, base.size() - 1) + path;
}

std::wstring PagesEndpoint::WideUrl(const std::string& path) const {
    std::string url = Url(path);
    return std::wstring(url.begin(), url.end());
}

std::size_t PagesEndpoint::Hits(const std::string& path) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto it = state_->hits.find(path);
    return it == state_->hits.end() ? 0 : it->second;
}

bool PagesEndpoint::WaitForHits(const std::string& path, std::size_t count,
                                std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(state_->mutex);
    return state_->changed.wait_for(lock, timeout, [&] {
        auto it = state_->hits.find(path);
        return it != state_->hits.end() && it->second >= count;
    });
}

std::string PagesEndpoint::RecorderScript(const std::vector<std::string>& functions) {
    std::string script =
        "function __record(name, args) {\n"
        "  console.log(JSON.stringify({ call: name, args: Array.prototype.slice.call(args) }));\n"
        "}\n";
    for (const std::string& name : functions)
        script += "function " + name + "() { __record('" + name + "', arguments); }\n";
    return script;
}

bool PagesEndpoint::ParseCall(const std::wstring& line, const std::string& function, Json::Value& arguments) {
    std::string utf8;
    static_assert(sizeof(wchar_t) == sizeof(Poco::UTF32Char), "wide text is UTF-32");
    Poco::UnicodeConverter::convert(reinterpret_cast<const Poco::UTF32Char*>(line.data()), line.size(), utf8);
    Json::Value call;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(utf8.data(), utf8.data() + utf8.size(), &call, nullptr) || !call.isObject() ||
        call["call"].asString() != function || !call["args"].isArray())
        return false;
    arguments = call["args"];
    return true;
}

}  // namespace testsupport
