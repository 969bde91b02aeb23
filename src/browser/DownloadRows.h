#pragma once
// What the download queue and the file page's functions share: the signed-in user, whose rows
// of DownloadFileInfo are the only ones they touch, those rows, and the main window that they
// report to. Any thread.

#include <map>
#include <string>

#include "db/DownloadRecord.h"
#include "win32/Types.h"

// The signed-in user's id as the rows carry it (WideToAnsi of UserId); "" without a user.
std::string DownloadUserId();

// The user's rows by file id.
std::map<std::string, DownloadRecord> DownloadRowsOf(const std::string& userId);

// Posts to the main window (its handle from the session); false when the post failed, and
// then the caller frees what the message carried.
bool PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam);
