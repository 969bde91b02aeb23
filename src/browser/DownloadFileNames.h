#pragma once
// Where a downloaded recording goes on disk. The file name comes from outside (the page), so
// it is cut to a safe leaf name, joined to the recording folder (so the path stays inside it),
// and made unique there ("name (1).ext") rather than replacing anything. Paths are UTF-8.
// Stateless; any thread.

#include <functional>
#include <string>

// The name after its last "/" or "\", without control characters and surrounding spaces,
// shortened to at most 240 bytes of UTF-8 (its extension kept); "" when nothing usable is left
// ("", "." or "..").
std::wstring SafeLeafName(const std::wstring& name);

// The first of "<folder>/<leaf>", "<folder>/<stem> (1)<ext>", "<folder>/<stem> (2)<ext>", ...
// that nothing on disk takes (no file, folder or link of that name, nor of that name with
// ".download", the partial file of a download) and that `reserved` does not claim; "" when
// none of the first thousand is free. `leaf` must be a SafeLeafName.
std::string UniqueLocalPath(const std::string& folder, const std::wstring& leaf,
                            const std::function<bool(const std::string& path)>& reserved);
