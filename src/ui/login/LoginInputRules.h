#pragma once
// The input rules of the login window's forms: which characters each edit keeps and how long
// its text may be, and when a form is complete enough for its submit button. Lengths count
// UTF-16 units. Pure functions over texts or over the window's controls (window thread).

#include <string>

namespace DuiLib {
class CPaintManagerUI;
}

struct EditRule {
    bool filtered = true;                      // the proxy host, user name and password are not
    const wchar_t* pattern = L"[A-Za-z0-9]+";  // what each kept character matches on its own
    size_t maxLength = 0;                      // 0: no limit
};

// The rule of an edit by its name; an edit the forms do not name keeps letters and digits.
EditRule RuleForEdit(const std::wstring& name);

// The text as the rule leaves it: only the characters the pattern accepts, then cut to the
// longest text, keeping the first characters.
std::wstring ApplyEditRule(const EditRule& rule, const std::wstring& text);

// 8 to 16 characters of exactly three classes: a lower-case and an upper-case letter and a
// digit, and nothing else.
bool IsAcceptablePassword(const std::wstring& password);

// The password login: the user id (trimmed) and the password are given, and the captcha
// while one is shown.
bool PasswordFormComplete(const DuiLib::CPaintManagerUI& manager, bool captchaShown);
// The code login: the mobile number and the code (both trimmed) are given.
bool CodeLoginFormComplete(const DuiLib::CPaintManagerUI& manager);
