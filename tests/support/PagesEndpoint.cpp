/*
 * Serves fixed pages and redirects to a browser under test and reads back what recorder pages log.
 * Add, Redirect and AddRecorder all end in Serve, which registers a GET route that counts the hit
 * and returns its own copy of the reply. The counters live in a State that the routes hold weakly,
 * while the service is held by reference and must outlive this object's use of it. RecorderScript
 * and ParseCall are two ends of one format, so a change to the logged JSON has to be made in both.
 */
#include "support/PagesEndpoint.h"

#include <Poco/UnicodeConverter.h>
#include <json/reader.h>

#include "support/PathCounters.h"

namespace testsupport {

struct PagesEndpoint::State {
    PathCounters hits;
};

// Registers `reply` at `path`, counting each request in the state while it exists.
void PagesEndpoint::Serve(const std::string& path, Reply reply) {
    std::weak_ptr<State> weak = state_;
    service_.On("GET", path, [weak, reply](const RecordedRequest& request) {
        std::shared_ptr<State> state = weak.lock();
        if (!state)
            return Reply::Status(503);
        state->hits.Add(request.path);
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

// The script goes into the head, so the recording functions exist before any script in the body
// runs.
void PagesEndpoint::AddRecorder(const std::string& path, const std::vector<std::string>& functions,
                                const std::string& body) {
    Add(path, "<!DOCTYPE html>\n<html><head><title>recorder</title>\n<script>\n" + RecorderScript(functions) +
                  "</script>\n</head><body>\n" + body + "\n</body></html>\n");
}

std::string PagesEndpoint::Url(const std::string& path) const {
    return service_.Url(path);
}

std::wstring PagesEndpoint::WideUrl(const std::string& path) const {
    return service_.WideUrl(path);
}

std::size_t PagesEndpoint::Hits(const std::string& path) const {
    return static_cast<std::size_t>(state_->hits.Get(path));
}

bool PagesEndpoint::WaitForHits(const std::string& path, std::size_t count,
                                std::chrono::milliseconds timeout) const {
    return state_->hits.WaitFor(path, count, timeout);
}

// Each name is pasted in as a function name and inside single quotes, so it must be a plain
// JavaScript identifier. The slice call turns the array-like arguments object into a real array;
// without it JSON would show an object with keys "0", "1". UserNameChanged(7, "Ann") logs
// {"call":"UserNameChanged","args":[7,"Ann"]}.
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
    // The cast below reads wchar_t as UTF-32 units, so a platform with 16-bit wide characters is
    // stopped at compile time.
    static_assert(sizeof(wchar_t) == sizeof(Poco::UTF32Char), "wide text is UTF-32");
    Poco::UnicodeConverter::convert(reinterpret_cast<const Poco::UTF32Char*>(line.data()), line.size(), utf8);
    Json::Value call;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // The object check must come before the member lookups, which are not valid on a JSON array or
    // number. On a false return the caller's arguments are left untouched.
    if (!reader->parse(utf8.data(), utf8.data() + utf8.size(), &call, nullptr) || !call.isObject() ||
        call["call"].asString() != function || !call["args"].isArray())
        return false;
    arguments = call["args"];
    return true;
}

}  // namespace testsupport
