// The language-file reader on arbitrary bytes: it must neither crash nor leak, whatever
// the XML, the escapes or the UTF-8 of the values.
#include <cstdint>
#include <string>

#include "ConfigFileFuzzers.h"
#include "core/LanguageTable.h"
#include "core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (hlog::SetThreshold(hlog::Severity::None), true);
    (void)quiet;
    const std::string& path = fuzzsupport::ScratchFile("input.lang");
    fuzzsupport::WriteScratch(path, data, size);
    LanguageTable table;
    table.Load(path);
    for (const char* key : {"HalvoDesk", "k", "", "InfoMsg"})
        table.Lookup(key);
    return 0;
}
