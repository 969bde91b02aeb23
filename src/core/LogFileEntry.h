#pragma once
// One file of a log archive. Four narrow texts in UTF-8, named after the first
// columns of the upload table: the MD5 of the path, the file name, the full path and the
// folder (ending with "/").

#include <string>

struct LogFileEntry {
    std::string Id;
    std::string FileName;
    std::string FilePath;
    std::string Dir;
};
