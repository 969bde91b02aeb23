/*
 * Stores the process arguments as one quoted line and splits such lines back into an argument
 * vector. SetProcessArguments quotes and joins the arguments into a global string under a mutex,
 * and GetCommandLineW hands out a per-thread copy of it. CommandLineToArgvW works on whatever line
 * it is given and does not touch that global. Quoting and splitting must stay exact inverses, so a
 * change to one backslash rule needs the matching change in the other.
 */
#include "win32/CommandLine.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "win32/Error.h"
#include "win32/LocalMemory.h"
#include "win32/internal/Encoding.h"

namespace {

std::mutex g_mutex;
std::wstring g_commandLine;

// Quotes one argument so that CommandLineToArgvW gives it back unchanged.
std::wstring QuoteArgument(const std::wstring& argument) {
    // An empty argument must be quoted, or it would vanish between the separating spaces.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character shows whether they need escaping.
        // Before a quote they are doubled and one more escapes the quote: one backslash and a
        // quote become three backslashes and a quote.
        if (c == L'"')
            quoted.append(backslashes * 2 + 1, L'\\');
        else
            quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // Trailing backslashes now stand before the closing quote, so they are doubled to keep it from
    // being read as a literal one.
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

std::vector<std::wstring> SplitCommandLine(const std::wstring& line) {
    std::vector<std::wstring> arguments;
    size_t i = 0;
    const size_t n = line.size();
    while (true) {
        while (i < n && (line[i] == L' ' || line[i] == L'\t'))
            ++i;
        if (i >= n)
            break;
        std::wstring argument;
        bool quoted = false;
        // Blanks end an argument only outside quotes; an unclosed quote runs to the end of the
        // line.
        while (i < n && (quoted || (line[i] != L' ' && line[i] != L'\t'))) {
            if (line[i] == L'\\') {
                size_t backslashes = 0;
                while (i < n && line[i] == L'\\') {
                    ++backslashes;
                    ++i;
                }
                if (i < n && line[i] == L'"') {
                    // Each pair before a quote yields one backslash. An odd one left over makes
                    // the quote literal, so three give a backslash and a quote. After an even
                    // number the quote stays unread, and the next round treats it as a delimiter.
                    argument.append(backslashes / 2, L'\\');
                    if (backslashes % 2 == 1) {
                        argument += L'"';
                        ++i;
                    }
                } else {
                    argument.append(backslashes, L'\\');
                }
            } else if (line[i] == L'"') {
                if (quoted && i + 1 < n && line[i + 1] == L'"') {
                    argument += L'"';  // "" inside quotes is one literal quote
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument += line[i++];
            }
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

}  // namespace

namespace win32 {

void SetProcessArguments(int argc, const char* const* argv) {
    std::wstring line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0)
            line += L' ';
        line += QuoteArgument(internal::FromUtf8(argv[i] ? argv[i] : ""));
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    g_commandLine = std::move(line);
}

}  // namespace win32

LPWSTR GetCommandLineW() {
    // The returned pointer stays valid until the calling thread asks again.
    static thread_local std::wstring copy;
    std::lock_guard<std::mutex> lock(g_mutex);
    copy = g_commandLine;
    return copy.data();
}

LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* argumentCount) {
    if (!argumentCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::wstring> arguments = SplitCommandLine(commandLine ? commandLine : L"");
    // One block: the pointer array, then the texts, so a single LocalFree releases it.
    size_t characters = 0;
    for (const auto& argument : arguments)
        characters += argument.size() + 1;
    // One extra slot holds the closing null pointer. For "a" and "bc" with 8-byte pointers and
    // 4-byte wchar_t that is 24 bytes, plus 5 characters in 20 bytes, 44 in all. A null or blank
    // line still gets a block, holding just the null pointer.
    size_t pointerBytes = (arguments.size() + 1) * sizeof(LPWSTR);
    auto* block = static_cast<unsigned char*>(LocalAlloc(0, pointerBytes + characters * sizeof(wchar_t)));
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto** pointers = reinterpret_cast<LPWSTR*>(block);
    // The pointer array comes first because its size is a multiple of the pointer size, which
    // keeps the texts behind it aligned for wchar_t.
    auto* text = reinterpret_cast<wchar_t*>(block + pointerBytes);
    for (size_t i = 0; i < arguments.size(); ++i) {
        pointers[i] = text;
        std::memcpy(text, arguments[i].c_str(), (arguments[i].size() + 1) * sizeof(wchar_t));
        text += arguments[i].size() + 1;
    }
    pointers[arguments.size()] = nullptr;
    *argumentCount = static_cast<int>(arguments.size());
    return pointers;
}
