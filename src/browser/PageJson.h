#pragma once
// JSON that pages hand to the bridge: parsed without trusting its shape, members read
// leniently (a missing member or one of another type reads as 0, false or empty text, and
// nothing throws), and its log form, which keeps no secret member and no URL query.
// Stateless; safe on every thread.

#include <json/value.h>

#include <cstdint>
#include <string>

namespace pagejson {

// False for empty text, text that does not parse and JSON null.
bool Parse(const std::string& text, Json::Value& root);

bool Bool(const Json::Value& object, const char* member);
int32_t Int(const Json::Value& object, const char* member);
int64_t Int64(const Json::Value& object, const char* member);
// A string member as it stands (UTF-8); an integer's decimal text.
std::string Text(const Json::Value& object, const char* member);
// A member holding a decimal number as text (or as a number): its leading digits after an
// optional sign, 0 without any.
int64_t DecimalText(const Json::Value& object, const char* member);

// The decimal number that begins `text` (after blanks and an optional sign), 0 without
// digits; beyond 64 bits it stops at the largest value.
int64_t LeadingDecimal(const std::string& text);

// What a log record may show of page JSON: every member whose name says password, key,
// token, secret or signature masked, every text that holds a URL cut before its query; text
// that is no JSON only as its length.
std::string ForLog(const std::string& text);

}  // namespace pagejson
