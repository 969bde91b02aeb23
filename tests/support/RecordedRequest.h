#pragma once
// One HTTP request as a test server received it: the request line, the header lines in the
// order and spelling they arrived, and the body with any chunked framing removed. A plain
// value; servers hand out copies.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

struct RecordedRequest {
    std::string method;   // "POST"
    std::string target;   // as sent: "/v22/config/getConfig?x=1", or "http://host/..." to a proxy
    std::string path;     // target without its query
    std::string query;    // after "?", without it; "" when there is none
    std::string version;  // "HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool chunked = false;  // the body came with "Transfer-Encoding: chunked"
    bool secure = false;   // it came over TLS

    // The first header of this name (case-insensitive), or "" when there is none.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
    // Header names in arrival order.
    std::vector<std::string> HeaderNames() const;
};

}  // namespace testsupport
