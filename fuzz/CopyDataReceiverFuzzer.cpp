// What another process can hand to the running instance: arbitrary packets through the
// window socket's decoder (both directions), and the copy-data records that come out of it
// through the launch-link receiver and the parser behind it. Nothing may crash or throw; a
// record is accepted only with the launch-link tag and an even byte count of 2 to 8 KiB, and
// the link it yields never holds more UTF-16 units than the record carried.
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "core/AutoJoinLink.h"
#include "core/CopyDataLink.h"
#include "core/Text.h"
#include "win32/detail/WindowWire.h"

namespace {

void Receive(ULONG_PTR tag, const std::string& bytes) {
    std::string padded = bytes + std::string(2, '\0');  // as the stand-in hands it over
    COPYDATASTRUCT record;
    record.dwData = tag;
    record.cbData = static_cast<DWORD>(bytes.size());
    record.lpData = bytes.empty() ? nullptr : padded.data();
    std::wstring link;
    if (!ReadCopiedLaunchLink(&record, link))
        return;
    if (tag != kCopyDataLaunchLinkTag || bytes.size() % 2 != 0 || bytes.size() < 2 || bytes.size() > kCopyDataMaxBytes)
        std::abort();
    if (WideToUtf16(link).size() > bytes.size() / 2)
        std::abort();
    AutoJoinParam param;
    parseAutoJoinMeetingParam(WideToAnsi(link), param);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool prepared = [] {
        setenv("HALVO_SETTINGS", "/nonexistent/halvo-fuzz/settings.ini", 1);
        spdlog::set_default_logger(
            std::make_shared<spdlog::logger>("fuzz", std::make_shared<spdlog::sinks::null_sink_mt>()));
        return true;
    }();
    (void)prepared;
    const std::string_view packet(reinterpret_cast<const char*>(data), size);
    win32::detail::DecodeReply(packet);
    if (auto request = win32::detail::DecodeRequest(packet)) {
        if (win32::detail::DecodeRequest(win32::detail::EncodeRequest(*request)) == std::nullopt)
            std::abort();  // what decodes must encode back into something that decodes
        if (request->hasCopyData)
            Receive(static_cast<ULONG_PTR>(request->copyTag), request->copyBytes);
    }
    // The raw bytes as a record's data, tagged by the first byte.
    if (size > 0)
        Receive(data[0], std::string(packet.substr(1)));
    return 0;
}
