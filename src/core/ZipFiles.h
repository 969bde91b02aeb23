#pragma once
// Packs files into one zip archive for upload. Safe on every thread (nothing shared).

#include <string>
#include <vector>

#include "core/LogFileEntry.h"

// Writes every listed file (its FilePath, UTF-8) into a new archive at `archivePath`, each
// under its bare file name (a name already taken gets " (2)", " (3)", ... before its
// extension), deflated at the highest level. A listed file that cannot be opened, or that is
// not a regular file (a link is never followed), is left out with a log line; those
// written are put in `archived` (in list order), so that a caller deletes only what went
// into the archive. False, and no archive left behind, when the archive cannot be written
// or would hold no file.
bool ZipFiles(const std::wstring& archivePath, const std::vector<LogFileEntry>& files,
              std::vector<LogFileEntry>* archived = nullptr);
