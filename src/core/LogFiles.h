#pragma once
// The client's log files: this run's file name, and the walk that gathers recent log,
// XML and dump files for upload while it deletes old files. The walk never follows a
// symbolic link and takes a file's modification time as its creation time (Linux keeps
// no settable creation time). Safe on every thread.

#include <string>
#include <vector>

// This run's log file: <roaming folder>/OrsenTest/logs/<FormatNowCompact>.log, in UTF-8,
// named when the run's logging starts (or at the first call before that); the folder is
// created. "" when the roaming folder cannot be found.
std::string GetLogFilePath();
// Names a new file for a run whose logging starts now, and returns it.
std::string BeginLogFilePath();

// Walks `folder` and its sub-folders (names beginning with "." are skipped): a file
// younger than seven days is added to `files` when its name ends in ".log", ".xml" or
// ".dmp"; an older file is deleted, whatever its name. Folders and links stay.
void CollectRecentLogs(const std::wstring& folder, std::vector<std::wstring>& files);

// True when the file is less than seven days old (at most 604799 s), or when its time
// cannot be read (such a file is kept).
bool IsFileRecent(const std::wstring& path);
