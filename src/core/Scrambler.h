#pragma once
// The scrambling of the client's hidden values: the Sapphire II stream cipher keyed with a
// key word, over one throw-away byte followed by the plain value; every cipher byte c is
// stored as the two bytes 0x80 + (c >> 4) and 0x80 + (c & 0x0F). Stateless: every call runs
// the key schedule afresh, so any thread may call. Nothing here caches or logs a value.

#include <string>
#include <string_view>

// The plain value of a stored form (read up to its first zero byte): "" for at most two
// bytes; an odd length comes back unchanged.
std::string DescrambleText(const std::string& stored, std::string_view keyWord);

// The stored form of `plain`: the encoder's direction, used at build time and by tests.
std::string ScrambleText(std::string_view plain, std::string_view keyWord, unsigned char throwAway);

// A stored form as settings text, every byte 0x80 + n written as the hex digit n, and back.
// Characters that are no hex digit pass through unchanged, so a broken setting stays odd or
// short rather than turning into other bytes.
std::string StoredFormToText(const std::string& stored);
std::string StoredFormFromText(std::string_view text);
