// One minute of meeting audio (32 kHz mono, in the engine's 10 ms buffers) through the live
// subtitles' audio path: resampling to 16 kHz, the bounded queue, Base64 of each 1280-byte
// block and the service's audio frame around it; beside raw speexdsp resampling and the same
// Base64 of the same blocks, one of each in turn, in one run. Reports the time per minute of
// audio of both and the ratio path/raw (goal: at most 1.25).

#include <benchmark/benchmark.h>
#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <speex/speex_resampler.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "meeting/SubtitleAudio.h"
#include "meeting/SubtitleHelper.h"

namespace {

constexpr size_t kBufferSamples = 320;  // 10 ms at 32 kHz
constexpr size_t kMinuteSamples = 32000 * 60;

std::vector<int16_t> Speech() {
    std::vector<int16_t> samples(kMinuteSamples);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(7000 * std::sin(0.013 * i) + 3000 * std::sin(0.171 * i));
    return samples;
}

size_t RawResampleAndEncode(const std::vector<int16_t>& samples) {
    SpeexResamplerState* resampler = speex_resampler_init(1, 32000, 16000, 3, nullptr);
    std::vector<int16_t> output(kBufferSamples);
    std::string pending;
    size_t encoded = 0;
    for (size_t at = 0; at < samples.size(); at += kBufferSamples) {
        spx_uint32_t in = kBufferSamples;
        spx_uint32_t out = kBufferSamples;
        speex_resampler_process_interleaved_int(resampler, samples.data() + at, &in, output.data(), &out);
        pending.append(reinterpret_cast<const char*>(output.data()), out * sizeof(int16_t));
        while (pending.size() >= SubtitleAudioQueue::kFrameBytes) {
            std::string base64;
            CryptoPP::StringSource source(
                reinterpret_cast<const CryptoPP::byte*>(pending.data()), SubtitleAudioQueue::kFrameBytes,
                true, new CryptoPP::Base64Encoder(new CryptoPP::StringSink(base64), true, 72));
            encoded += base64.size();
            benchmark::DoNotOptimize(base64);
            pending.erase(0, SubtitleAudioQueue::kFrameBytes);
        }
    }
    speex_resampler_destroy(resampler);
    return encoded;
}

size_t SubtitlePath(const std::vector<int16_t>& samples) {
    SubtitleAudioQueue queue;
    queue.InitResampler();
    std::string block;
    size_t framed = 0;
    const char* bytes = reinterpret_cast<const char*>(samples.data());
    for (size_t at = 0; at < samples.size(); at += kBufferSamples) {
        queue.Push(bytes + at * sizeof(int16_t), kBufferSamples * sizeof(int16_t));
        while (queue.TakeFrame(block)) {
            std::string frame = SubtitleHelper::BuildAudioFrame(SubtitleHelper::EncodeAudioBase64(block));
            framed += frame.size();
            benchmark::DoNotOptimize(frame);
        }
    }
    return framed;
}

double Seconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

void MinuteOfAudioBesideRawSpeexdspAndBase64(benchmark::State& state) {
    const std::vector<int16_t> samples = Speech();
    double raw = 0;
    double path = 0;
    for (auto _ : state) {
        // The two alternate, so that a change in the machine's load falls on both alike.
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(RawResampleAndEncode(samples));
        auto middle = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(SubtitlePath(samples));
        auto end = std::chrono::steady_clock::now();
        raw += Seconds(middle - start);
        path += Seconds(end - middle);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["raw_ms_per_minute"] = raw / runs * 1e3;
    state.counters["path_ms_per_minute"] = path / runs * 1e3;
    state.counters["ratio_path_over_raw"] = path / raw;
}

}  // namespace

BENCHMARK(MinuteOfAudioBesideRawSpeexdspAndBase64)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
