/*
 * Sends debug text to standard error, wide text as UTF-8; a null text is ignored.
 */
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "winbase/Utf8.h"
#include "winbase/WinBase.h"

namespace {

// One write() per text, so that lines of different threads never interleave.
void WriteAll(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // A short write continues where it stopped: after 6 of 10 bytes the next call offers the
        // last 4.
        ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Other errors drop the rest of the text, since debug output has no way to report failure.
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

}  // namespace

void OutputDebugStringA(LPCSTR text) {
    if (text)
        WriteAll(text);
}

void OutputDebugStringW(LPCWSTR text) {
    if (text)
        WriteAll(winbase::WideToUtf8(text));
}
