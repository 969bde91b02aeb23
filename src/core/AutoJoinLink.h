#pragma once
// The launch link of the program's own scheme, "--url=orsen://<link host>[/path]?<query>",
// read into the session's launch-link record (AutoJoinParam). The query's pairs "key=value"
// are joined by "&"; the keys "action", "num", "pwd", "name", "f" and "vak" fill the
// record's fields; values are taken as they stand (no percent-decoding), in code page 936.
// The link host is the setting "Endpoints.LinkHost". Re-entrant; the session variant runs on
// the thread that handles the link (the main thread).

#include <string>

#include "core/SessionRecords.h"

// Fills `param` from the narrow link (WideToAnsi of the wide one) and returns the link mode:
// 3 no usable link, 0 join by meeting number ("num" read), 1 sign in with the link's login
// key ("vak" read; it wins over "num"). Fields whose key the link does not carry keep their
// values. A piece without exactly one "=" or with an empty value is skipped, so a value
// holding "=" is never read.
// Logs the link with its "pwd" and "vak" values masked, and the mode.
int parseAutoJoinMeetingParam(const std::string& link, AutoJoinParam& param);

// The same on the session's record (gdata::GlobalData::getAutoJoinParam), for a wide link
// from the command line or a second instance; returns the link mode.
int ApplyLaunchLinkToSession(const std::wstring& link);
