/*
 * Checks a request before it is sent and throws an HTTPException if its address, a header name or
 * a header value holds CR, LF or NUL, since a line break there would end the line early and turn
 * the rest into another one.
 */
#include "net/RequestLines.h"

#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/NetException.h>

#include <string_view>

namespace net {

namespace {

bool HoldsLineBreak(std::string_view text) {
    // The explicit length 3 keeps the NUL in the set; without it the literal would end there.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

void CheckRequestLines(const std::string& url, const Poco::Net::HTTPRequest& request) {
    if (HoldsLineBreak(url) || HoldsLineBreak(request.getURI()))
        throw Poco::Net::HTTPException("the request's address holds a line break; not sent");
    for (const auto& [name, value] : request)
        if (HoldsLineBreak(name) || HoldsLineBreak(value))
            throw Poco::Net::HTTPException("header " +
                                           std::string(name.substr(0, name.find_first_of("\r\n"))) +
                                           " holds a line break; the request is not sent");
}

}  // namespace net
