#pragma once
// Reading a request body as the test service's modules do: a JSON object, or an empty object
// for anything else, so a route can look members up without checks. Any thread.

#include <json/reader.h>
#include <json/value.h>

#include <memory>
#include <string>

namespace testsupport {

inline Json::Value ParseJsonObject(const std::string& body) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(body.data(), body.data() + body.size(), &value, &errors) || !value.isObject())
        return Json::Value(Json::objectValue);
    return value;
}

}  // namespace testsupport
