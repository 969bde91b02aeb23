#pragma once
// First-run defaults of the meeting engine and the subtitle switch, in the per-user
// DefaultConfig.ini, section [Local]: "EnableSubtitleInfo", "RecordingSettings",
// "EnableVideoPreviewDialog", "EnableAutoTurnOffVideoWhenJoinMeeting". Keys and values
// are UTF-8 text (the recording folder is a path). Safe on every thread.

#include <string>

// The value, at most nine characters (callers only test it for emptiness); "" when the
// file or key is missing.
std::string ReadDefaultConfig(const std::string& key);

// Sets the key; the first write creates the file.
void WriteDefaultConfig(const std::string& key, const std::string& value);
