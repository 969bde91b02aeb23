/*
 * Supplies the signed-in user's id, reads that user's download rows into a map, and posts to the
 * main window.
 */
#include "browser/DownloadRows.h"

#include <vector>

#include "core/GlobalData.h"
#include "core/Text.h"
#include "db/dbhelper.h"
#include "win32/Message.h"

std::string DownloadUserId() {
    std::shared_ptr<const LoginUserInfo> user = gdata::GlobalData::getInstance().getLoginInfo();
    return user ? WideToAnsi(user->UserId) : std::string();
}

std::map<std::string, DownloadRecord> DownloadRowsOf(const std::string& userId) {
    std::vector<DownloadRecord> rows;
    dbhelper::GetInstance().getDownLoadFileByUserid(rows, userId);
    std::map<std::string, DownloadRecord> byId;
    // The key is copied before the row is moved, since a pair builds its first member first.
    // Should a FileID occur twice, the first row read stays.
    for (DownloadRecord& row : rows)
        byId.emplace(row.FileID, std::move(row));
    return byId;
}

bool PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessageW(gdata::GlobalData::getInstance().getMainWnd(), message, wParam, lParam) != FALSE;
}
