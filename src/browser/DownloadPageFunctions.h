#pragma once
// The file page's functions of the page object `app` for cloud-recording downloads:
// DownloadCloudFiles and CancleDownloadFile hand the page's list to the main window (which
// feeds the file page's download queue); GetDownloadList, getFileStatus, DeleteDownloadedFile
// and OpenDownloadFile read and change the rows of DownloadFileInfo directly, the signed-in
// user's rows only, and show a finished file in the file manager. A finished row whose file
// has gone is answered, and stored, as status 3.
//
// Renderer thread, as every page function (the page waits for the answer). The lists are
// JSON texts in a string: row objects {"FileId", "MeetingId", "FileName", "Path", "FileType",
// "FileSize", "LocalPath", "RecordEndTime", "RecordStartTime", "DownloadBytes", "UpdateTime",
// "PellumContentId", "Status"}, members in that order; no row gives empty text, not "[]".

#include "cef/V8.h"

namespace downloadpage {

// The page bridge's branch for these functions: runs `name` when it is one of them and answers
// true with its result in `retval`; false (nothing done) for any other name.
bool Execute(const CefString& name, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval);

// fileList (at least 1): posts WM_UI_DOWNLOAD_CLOUD_FILES with the text; true, false without
// an argument.
CefRefPtr<CefV8Value> DownloadCloudFiles(const CefV8ValueList& arguments);
// param (a string): a JSON object {"pageSize", "pageIndex"} lists the finished downloads from
// row pageSize x pageIndex on, anything else the unfinished ones from the first row.
CefRefPtr<CefV8Value> GetDownloadList(const CefV8ValueList& arguments);
// fileList (at least 1): the listed rows, or with empty text every finished row, are deleted
// (files on disk stay); posts WM_UI_DOWNLOAD_STATUS (1, 1); true, false without an argument.
CefRefPtr<CefV8Value> DeleteDownloadedFile(const CefV8ValueList& arguments);
// filePath (unused), fileId (a string): shows the row's file in the file manager when it
// exists; true, false when the arguments do not fit.
CefRefPtr<CefV8Value> OpenDownloadFile(const CefV8ValueList& arguments);
// fileList (at least 1): posts WM_UI_CANCEL_DOWNLOAD with the trimmed text (no text when the
// argument is no string: every download); true, false without an argument.
CefRefPtr<CefV8Value> CancleDownloadFile(const CefV8ValueList& arguments);
// fileList (at least 1): the rows of the listed ids (apostrophes removed).
CefRefPtr<CefV8Value> getFileStatus(const CefV8ValueList& arguments);

}  // namespace downloadpage
