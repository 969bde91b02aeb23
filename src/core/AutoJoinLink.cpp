#include "core/AutoJoinLink.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "core/GlobalData.h"
#include "core/Log.h"
#include "core/Redact.h"
#include "core/Settings.h"
#include "core/Text.h"

namespace {

constexpr char kLinkPrefix[] = "--url=orsen://";
constexpr int kModeJoinByNumber = 0;
constexpr int kModeLoginKey = 1;
constexpr int kModeNoLink = 3;

// Leading white space, an optional sign, the digits up to the first non-digit; 0 without
// digits. A number beyond the range gives its nearest end.
int64_t ReadDecimal(const std::string& text) {
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int64_t>(value);
}

int32_t ReadDecimal32(const std::string& text) {
    int64_t value = ReadDecimal(text);
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The part before "?" names our scheme and the configured host, which must end there or
// before a path: "orsen://<host>.elsewhere" is another host.
bool NamesOurLinkHost(const std::string& head) {
    const std::string expected = kLinkPrefix + settings::Get(settings::key::kLinkHost);
    if (head.compare(0, expected.size(), expected) != 0)
        return false;
    return head.size() == expected.size() || head[expected.size()] == '/';
}

}  // namespace

int parseAutoJoinMeetingParam(const std::string& link, AutoJoinParam& param) {
    LOGI << "auto join meeting param : " << hlog::RedactLaunchLink(link);
    int mode = kModeNoLink;
    std::vector<std::string> parts = SplitStringA(link, "?");
    if (parts.size() == 2 && NamesOurLinkHost(parts[0])) {
        for (const std::string& piece : SplitStringA(parts[1], "&")) {
            // "key==" splits into the key and an empty value: skipped like "key=", so that no
            // empty login key or meeting number is ever taken.
            std::vector<std::string> pair = SplitStringA(piece, "=");
            if (pair.size() != 2 || pair[1].empty())
                continue;
            const std::string& key = pair[0];
            const std::string& value = pair[1];
            if (key == "action") {
                param.Action = ReadDecimal32(value);
            } else if (key == "num") {
                param.MeetingNo = ReadDecimal(value);
                if (mode == kModeNoLink)
                    mode = kModeJoinByNumber;
            } else if (key == "pwd") {
                param.Password = value;
            } else if (key == "name") {
                param.Name = value;
            } else if (key == "f") {
                param.From = value;
            } else if (key == "vak") {
                param.Vak = value;
                mode = kModeLoginKey;
            }
        }
    }
    LOGI << "auto login flag : " << mode;
    return mode;
}

int ApplyLaunchLinkToSession(const std::wstring& link) {
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    AutoJoinParam param = session.getAutoJoinParam();
    int mode = parseAutoJoinMeetingParam(WideToAnsi(link), param);
    session.setAutoJoinParam(param);
    return mode;
}
