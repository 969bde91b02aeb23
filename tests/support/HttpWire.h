#pragma once
// The HTTP/1.1 framing the test servers speak: reading a request head and body from a
// connection's stream, and writing a status line with headers. Strict enough to catch a
// client that frames badly, small enough to read at a glance. Stateless; any thread.

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/RecordedRequest.h"

namespace Poco::Net {
class StreamSocket;
}

namespace testsupport::wire {

// Reads the request line and the headers. False when the stream ends before the first byte
// (the client closed an idle connection); throws std::runtime_error on a malformed head.
bool ReadHead(std::istream& in, RecordedRequest& request);

// Reads the body that the head announces (chunked or Content-Length, else none) into
// `request.body`; throws std::runtime_error on bad framing or a body over `limit` bytes.
void ReadBody(std::istream& in, RecordedRequest& request, std::size_t limit = 64u << 20);

// The standard reason phrase of a status.
std::string ReasonPhrase(int status);

// The status line, the headers and the blank line, ready to send.
std::string FormatHead(int status, std::string_view reason,
                       const std::vector<std::pair<std::string, std::string>>& headers);

// Sends every byte or throws (Poco::Exception).
void SendAll(Poco::Net::StreamSocket& socket, std::string_view bytes);

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace testsupport::wire
