#pragma once
// What goes on a request's first line and into its headers comes from settings, the session,
// the system and the backend's replies; none of it may hold a line break, which would end a
// header and begin another the sender never wrote. Checked once, right before a request is
// sent. Pure; any thread.

#include <string>

namespace Poco::Net {
class HTTPRequest;
}

namespace net {

// Throws Poco::Net::HTTPException, naming the header but never its value, when `url` or a
// header of `request` holds CR, LF or NUL: such a request is not sent.
void CheckRequestLines(const std::string& url, const Poco::Net::HTTPRequest& request);

}  // namespace net
