#pragma once
// One cloud-recording download: the download queue's entry in memory and a row of the
// DownloadFileInfo table. Plain value; the queue guards the records it holds.

#include <cstdint>
#include <string>

struct DownloadRecord {
    int64_t DownloadId = 0;    // the browser's id of the running download; memory only
    int64_t FileSize = 0;      // bytes, as the page gives it
    int64_t DownloadSize = 0;  // bytes received so far
    // -1 no row, 0 queued, 1 downloading, 2 done, 3 done but the local file is gone, 4 failed
    int32_t Status = -1;
    int32_t UpdateTime = 0;  // seconds since 1970 when the download completed
    std::string FileID;      // the file's id in the cloud service; key of the row
    std::string MeetingID;
    std::string FileName;  // UTF-8
    std::string FileType;
    std::string FilePath;  // the download URL
    std::string RecordStartTime;
    std::string RecordEndTime;
    std::string FileLocalPath;  // the full local path, UTF-8
    std::string PellumContentId;
};
