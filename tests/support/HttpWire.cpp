/*
 * Parses HTTP/1.x requests from a stream into a RecordedRequest and writes response heads and
 * bytes to a socket. ReadHead must run before ReadBody, which picks the framing from the headers
 * and the chunked flag set there. Both build on ReadLine, which insists on CRLF, and bad framing
 * ends in an exception rather than a guess. The header lookups of RecordedRequest share the same
 * comparison that ignores case.
 */
#include "support/HttpWire.h"

#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/StreamSocket.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace testsupport {

// The first match wins when a name is repeated. A missing header and an empty one both give an
// empty string; HasHeader tells them apart.
std::string RecordedRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (wire::EqualsIgnoreCase(key, name))
            return value;
    return {};
}

bool RecordedRequest::HasHeader(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& header) { return wire::EqualsIgnoreCase(header.first, name); });
}

std::vector<std::string> RecordedRequest::HeaderNames() const {
    std::vector<std::string> names;
    for (const auto& header : headers)
        names.push_back(header.first);
    return names;
}

namespace wire {
namespace {

// These bounds keep a client that never ends a line or its headers from growing the request
// without limit. The CR counts towards the line, so its text can have 16383 characters.
constexpr std::size_t kMaxLine = 16 * 1024;
constexpr std::size_t kMaxHeaders = 200;

// One line without its CRLF. False at end of stream before any character.
bool ReadLine(std::istream& in, std::string& line) {
    line.clear();
    int ch;
    while ((ch = in.get()) != std::char_traits<char>::eof()) {
        if (ch == '\n') {
            // A bare LF is refused, while a CR elsewhere in the line is kept as text.
            if (line.empty() || line.back() != '\r')
                throw std::runtime_error("line without CR");
            line.pop_back();
            return true;
        }
        line.push_back(static_cast<char>(ch));
        if (line.size() > kMaxLine)
            throw std::runtime_error("line too long");
    }
    // Some characters without a line end mean a broken message, unlike a stream that ends between
    // lines.
    if (!line.empty())
        throw std::runtime_error("stream ended inside a line");
    return false;
}

std::string Trim(std::string_view text) {
    auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// Appends to what is already there, which is how ReadBody joins chunks into one body.
void ReadExactly(std::istream& in, std::string& out, std::size_t count) {
    std::size_t start = out.size();
    out.resize(start + count);
    in.read(out.data() + start, static_cast<std::streamsize>(count));
    if (static_cast<std::size_t>(in.gcount()) != count)
        throw std::runtime_error("stream ended inside the body");
}

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The sizes are compared first, so std::equal cannot run past the end of b. The casts matter
    // because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Headers are appended to the request, so it should come in fresh. "GET /a?b=1 HTTP/1.1" gives
// method GET, target /a?b=1, path /a and query b=1.
bool ReadHead(std::istream& in, RecordedRequest& request) {
    std::string line;
    if (!ReadLine(in, line))
        return false;
    // Splitting at the first and the last space leaves further spaces inside the target; a line
    // with fewer than two is refused.
    auto firstSpace = line.find(' ');
    auto lastSpace = line.rfind(' ');
    if (firstSpace == std::string::npos || lastSpace == firstSpace)
        throw std::runtime_error("bad request line");
    request.method = line.substr(0, firstSpace);
    request.target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    request.version = line.substr(lastSpace + 1);
    if (request.version.rfind("HTTP/1.", 0) != 0)
        throw std::runtime_error("bad HTTP version");
    auto question = request.target.find('?');
    // Without a question mark the position is npos, and substr then takes the whole target.
    request.path = request.target.substr(0, question);
    request.query = question == std::string::npos ? std::string() : request.target.substr(question + 1);

    while (true) {
        if (!ReadLine(in, line))
            throw std::runtime_error("stream ended inside the head");
        if (line.empty())
            break;
        auto colon = line.find(':');
        // A colon at the start would mean an empty header name.
        if (colon == std::string::npos || colon == 0)
            throw std::runtime_error("bad header line");
        if (request.headers.size() == kMaxHeaders)
            throw std::runtime_error("too many headers");
        request.headers.emplace_back(line.substr(0, colon), Trim(std::string_view(line).substr(colon + 1)));
    }
    request.chunked = EqualsIgnoreCase(request.Header("Transfer-Encoding"), "chunked");
    return true;
}

// The chunked flag decides first, so a Content-Length sent along with it is not looked at.
void ReadBody(std::istream& in, RecordedRequest& request, std::size_t limit) {
    request.body.clear();
    if (request.chunked) {
        std::string line;
        while (true) {
            if (!ReadLine(in, line))
                throw std::runtime_error("stream ended before a chunk");
            std::size_t size = 0;
            try {
                // The size is hexadecimal and anything after a semicolon is a chunk extension, so
                // "1a;x=1" means 26 bytes.
                size = std::stoul(line.substr(0, line.find(';')), nullptr, 16);
            } catch (const std::exception&) {
                throw std::runtime_error("bad chunk size");
            }
            if (request.body.size() + size > limit)
                throw std::runtime_error("body too large");
            if (size == 0)
                break;
            ReadExactly(in, request.body, size);
            // The chunk's data must be followed by a bare CRLF, which reads as an empty line;
            // other characters mean that the announced size was wrong.
            if (!ReadLine(in, line) || !line.empty())
                throw std::runtime_error("chunk without CRLF");
        }
        // Reading on to the blank line leaves the stream at the first byte of the next request.
        while (ReadLine(in, line) && !line.empty()) {
            // trailers are accepted and dropped
        }
        return;
    }
    std::string length = request.Header("Content-Length");
    // A request that announces no length has no body; waiting for the stream to end would hang on
    // an open connection.
    if (length.empty())
        return;
    std::size_t size = 0;
    try {
        size = std::stoul(length);
    } catch (const std::exception&) {
        throw std::runtime_error("bad Content-Length");
    }
    // Checked before ReadExactly grows the body, so a huge announced length is refused without
    // allocating it.
    if (size > limit)
        throw std::runtime_error("body too large");
    ReadExactly(in, request.body, size);
}

std::string ReasonPhrase(int status) {
    return Poco::Net::HTTPResponse::getReasonForStatus(
        static_cast<Poco::Net::HTTPResponse::HTTPStatus>(status));
}

// Adds no headers of its own, so the caller has to supply the one that frames the body.
std::string FormatHead(int status, std::string_view reason,
                       const std::vector<std::pair<std::string, std::string>>& headers) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
    for (const auto& [name, value] : headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    return head;
}

void SendAll(Poco::Net::StreamSocket& socket, std::string_view bytes) {
    while (!bytes.empty()) {
        // A send may take only part of the bytes, so the loop drops what went out and offers the
        // rest.
        int sent = socket.sendBytes(bytes.data(), static_cast<int>(bytes.size()));
        if (sent <= 0)
            throw std::runtime_error("connection closed while sending");
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

}  // namespace wire
}  // namespace testsupport
