#pragma once
// The user-interface language and its texts. InitConfig() runs once at start-up, before
// other threads: it picks the language and loads <executable folder>/locales/<tag>.lang.
// Afterwards GetLangString() is safe on every thread. The choice lives in the per-user
// config.ini ([Local] Language); when that names none, the system's user-interface
// language decides.

#include <string>

void InitConfig();

// The language's text for `key`, or `defaultText` when it has none or an empty one.
std::wstring GetLangString(const std::string& key, const std::wstring& defaultText);

// "zh-CN", "zh-TW", "en-US", or the tag config.ini names (at most nine letters, digits, "-"
// or "_", not checked against the known ones; a value with any other character counts as
// none); fixed for the process once found.
std::string GetLanguage();

// Writes the tag to config.ini; it takes effect at the next start.
void SetLanguage(const std::wstring& tag);
