#pragma once
// Reading a JSON text that a page handed over: parsed strictly enough to reject a truncated
// or malformed text, never throwing. Any thread; no state.

#include <json/reader.h>
#include <json/value.h>

#include <memory>
#include <string>

// True with `value` filled when `text` parses to something other than null.
inline bool ParsePageJson(const std::string& text, Json::Value& value) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    value = Json::Value();
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors))
        return false;
    return !value.isNull();
}
