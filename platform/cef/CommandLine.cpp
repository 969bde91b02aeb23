/*
 * Parses a command line into program, switches and arguments, and writes it back as text. Switch
 * names pass through SwitchKey on storing and on lookup, so "--Type" and "type" meet in one entry.
 * The map holds the values and switchOrder_ the order of first appearance; both must hold the same
 * keys. Once read-only, changes are silently ignored.
 */
#include "cef/CommandLine.h"

#include <algorithm>
#include <cwctype>

#include "cef/detail/Runtime.h"
#include "win32/CommandLine.h"
#include "win32/LocalMemory.h"

namespace {

// "--Name", "-name" or "name": "name".
std::wstring SwitchKey(const CefString& name) {
    std::wstring key = name.ToWString();
    size_t dashes = 0;
    // At most two dashes go: "---Name" becomes "-name".
    while (dashes < key.size() && dashes < 2 && key[dashes] == L'-')
        ++dashes;
    key.erase(0, dashes);
    std::transform(key.begin(), key.end(), key.begin(), [](wchar_t c) { return std::towlower(c); });
    return key;
}

std::wstring Quoted(const std::wstring& text) {
    // Empty text is quoted too, or it would vanish from the line.
    if (!text.empty() && text.find_first_of(L" \t\"") == std::wstring::npos)
        return text;
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        if (c == L'"')
            out += L'\\';
        out += c;
    }
    return out + L"\"";
}

}  // namespace

CefRefPtr<CefCommandLine> CefCommandLine::CreateCommandLine() {
    return new CefCommandLine();
}

CefRefPtr<CefCommandLine> CefCommandLine::GetGlobalCommandLine() {
    std::shared_ptr<cef::detail::Runtime> runtime = cef::detail::Runtime::Current();
    return runtime ? runtime->CommandLine() : nullptr;
}

void CefCommandLine::InitFromString(const CefString& commandLine) {
    if (readOnly_)
        return;
    // Cleared before parsing, so a failed parse leaves an empty command line, not the old one.
    program_.clear();
    switches_.clear();
    switchOrder_.clear();
    arguments_.clear();
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(commandLine.c_str(), &count);
    if (!argv)
        return;
    bool switchesEnded = false;
    for (int i = 0; i < count; ++i) {
        std::wstring argument = argv[i];
        if (i == 0) {
            program_ = argument;
            continue;
        }
        // The marker itself is not stored; later words are arguments even with leading dashes.
        if (argument == L"--") {
            switchesEnded = true;
            continue;
        }
        // A lone "-" counts as an argument.
        if (!switchesEnded && argument.size() > 1 && argument[0] == L'-') {
            // Splits at the first equals sign: "--a=b=c" gives "a" the value "b=c".
            const size_t equals = argument.find(L'=');
            if (equals == std::wstring::npos)
                AppendSwitch(argument);
            else
                AppendSwitchWithValue(argument.substr(0, equals), argument.substr(equals + 1));
        } else {
            AppendArgument(argument);
        }
    }
    // The array belongs to this function; its strings were copied above.
    LocalFree(argv);
}

CefString CefCommandLine::GetCommandLineString() const {
    std::wstring line = Quoted(program_.ToWString());
    for (const CefString& name : switchOrder_) {
        line += L" --" + name.ToWString();
        const CefString& value = switches_.at(name);
        // A switch with an empty value is written bare, so "--a=" comes back as "--a".
        if (!value.empty())
            line += L"=" + Quoted(value.ToWString());
    }
    for (const CefString& argument : arguments_)
        line += L" " + Quoted(argument.ToWString());
    return line;
}

bool CefCommandLine::HasSwitch(const CefString& name) const {
    return switches_.count(CefString(SwitchKey(name))) != 0;
}

CefString CefCommandLine::GetSwitchValue(const CefString& name) const {
    auto it = switches_.find(CefString(SwitchKey(name)));
    return it == switches_.end() ? CefString() : it->second;
}

void CefCommandLine::AppendSwitch(const CefString& name) {
    AppendSwitchWithValue(name, CefString());
}

void CefCommandLine::AppendSwitchWithValue(const CefString& name, const CefString& value) {
    const CefString key(SwitchKey(name));
    // A name of dashes alone has an empty key, so "--=x" is dropped.
    if (readOnly_ || key.empty())
        return;
    // A repeated switch keeps its first position but takes the latest value: "--a=1 --b --a=2" is
    // written as "--a=2 --b".
    if (switches_.count(key) == 0)
        switchOrder_.push_back(key);
    switches_[key] = value;
}

void CefCommandLine::AppendArgument(const CefString& argument) {
    if (!readOnly_)
        arguments_.push_back(argument);
}
