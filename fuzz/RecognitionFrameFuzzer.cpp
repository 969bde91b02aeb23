// Arbitrary frames of the speech-recognition service through the client's decoder and line
// store: nothing may crash or let an exception out, only final and pending lines with words
// are stored, and the history keeps its bound.
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "meeting/SubtitleHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SubtitleHelper* helper = [] {
        spdlog::set_default_logger(
            std::make_shared<spdlog::logger>("fuzz", std::make_shared<spdlog::sinks::null_sink_mt>()));
        return new SubtitleHelper();  // never connected: lines only
    }();
    const std::string frame(reinterpret_cast<const char*>(data), size);
    try {
        std::string type;
        std::string words;
        if (SubtitleHelper::DecodeRecognitionFrame(frame, type, words) && words.empty())
            std::abort();
        const size_t finals = helper->GetFinalSubtitles().size();
        const size_t pending = helper->GetPendingSubtitles().size();
        helper->OnRecognitionFrame(frame);
        const std::deque<SubtitleItem> nowFinal = helper->GetFinalSubtitles();
        const std::deque<SubtitleItem> nowPending = helper->GetPendingSubtitles();
        if (nowFinal.size() > SubtitleHelper::kMaxFinalLines + 1)
            std::abort();
        const bool stored = nowFinal.size() != finals || nowPending.size() != pending;
        if (stored && type != "0" && type != "1")
            std::abort();
        if (nowFinal.size() > 5000 || nowPending.size() > 64)
            helper->ClearSubtitles();
    } catch (...) {
        std::abort();
    }
    return 0;
}
