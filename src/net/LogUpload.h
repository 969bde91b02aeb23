#pragma once
// The upload of the client's log files, and the meeting engine's, to the service, so that
// support can look into problems. Two uploads, each a multipart form posted over HTTPS
// (verified with the process's TLS client context, through the stored proxy when one is on):
//   - the start-up upload (StartSendLogFile, once per start, on a thread of its own): the
//     recent files of the client's log folder, then those of the engine's, each folder zipped
//     into "log.zip" in it and posted to the log-upload service ("<log service>/CollectLog/
//     UploadFile"); after an accepted post the files that went into the archive are deleted,
//     and the archive too;
//   - the on-demand upload (CBusinessLogic::UploadingLogFilesToServer, when the service asks
//     through the IM channel): the client's recent files zipped into "file.zip" and posted to
//     the backend's log-upload address with the request's id; the files stay, the archive goes.
// This run's log file, and any file this process still has open, is never deleted; an
// archive that cannot be written sends nothing and deletes nothing. Failures are logged and
// otherwise silent. Each upload blocks only its own thread; nothing here throws.

#include <string>
#include <vector>

#include "core/LogFileEntry.h"

namespace logupload {

// Starts SendLogFile on a background thread (core/BackgroundThreads.h, which the shut-down
// waits for) and returns at once.
void StartSendLogFile();

// The start-up upload, on the calling thread.
void SendLogFile();

// Zips `files` into "log.zip" in the folder of the first one and posts it with Send; after an
// accepted post deletes what went into the archive, then the archive. Nothing for an empty list.
void ZipAndSendLogs(std::vector<LogFileEntry> files);

// Posts one archive to the log-upload service with the remembered login id as "mobile".
// True only for HTTP 200 with a JSON reply whose "Code" is 0.
bool Send(const std::wstring& archivePath);

// The entry of a file (narrow path in UTF-8): the MD5 of the path, the file name, the
// path rebuilt from folder and name, and the folder with its trailing "/".
LogFileEntry MakeLogFileEntry(const std::string& path);

}  // namespace logupload
