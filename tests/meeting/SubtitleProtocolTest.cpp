// The speech service's wire formats, the audio queue and the line lists of SubtitleHelper,
// without a connection.

#include <gtest/gtest.h>
#include <json/reader.h>
#include <speex/speex_resampler.h>

#include <Poco/Base64Decoder.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <thread>

#include "core/Text.h"
#include "meeting/SubtitleHelper.h"
#include "support/SpeechEndpoint.h"

namespace {

// Because 131 is odd, 256 consecutive bytes take on all 256 values, zero and those above 0x7F
// included. With seed 1 the run starts 7, 138, 13. Code that stops at a zero byte or mishandles
// signed chars would therefore change the data.
std::string Bytes(size_t count, int seed = 1) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((i * 131 + seed * 7) & 0xFF);
    return bytes;
}

// The decoder skips the line feeds between the Base64 lines. Stream buffer iterators are used
// because they read raw bytes, where formatted reading would drop those that look like white
// space.
std::string DecodeBase64(const std::string& text) {
    std::istringstream in(text);
    Poco::Base64Decoder decoder(in);
    return std::string(std::istreambuf_iterator<char>(decoder), std::istreambuf_iterator<char>());
}

// Type 0 is a final line and 1 a pending one, the same digits the service sends as text. The time
// fields stay at their defaults, since the list tests look only at the text.
SubtitleItem Line(const std::string& text, int type = 0) {
    SubtitleItem item;
    item.text = text;
    item.type = type;
    return item;
}

TEST(SubtitleSignature, SignsTheSecretUserTimestampAndPathWithHmacSha256) {
    const std::string secretId = "AbCdEfGhIjKlMnOpQrStUvWxYz012345";
    const std::string appUserId = SubtitleHelper::AppUserId("42");
    EXPECT_EQ(appUserId, "halvodesk,42");
    const std::string text = SubtitleHelper::SigningText(secretId, appUserId, "1700000000");
    EXPECT_EQ(text, secretId + ",halvodesk,42,1700000000,/ws/recognition/st/v1/ist");
    // Four fields need three separators; the fourth comma is the one inside the user id
    // "halvodesk,42". The id goes in unescaped, so splitting this text at commas would give five
    // parts.
    EXPECT_EQ(std::count(text.begin(), text.end(), ','), 4);

    // The digest of RFC 4231's first case, and one whose Base64 holds both replaced letters.
    EXPECT_EQ(SubtitleHelper::MakeSignature("Hi There", std::string(20, '\x0b')),
              "sDRMYdjbOFNcqK_OrwvxK4gdwgDJgz2nJuk3bC4yz_c=");
    const std::string signature = SubtitleHelper::MakeSignature(text, "K3yK3yK3yK3yK3yK3yK3yK3yK3yK3yK3");
    EXPECT_EQ(signature, "LFh-TKwbDKekuROwwHvqg3utJ7yxreDPAcInPDz20QU=");
    EXPECT_EQ(signature, testsupport::SpeechEndpoint::Sign(text, "K3yK3yK3yK3yK3yK3yK3yK3yK3yK3yK3"));
}

TEST(SubtitleSignature, NeverHoldsSlashPlusOrLineFeedAndKeepsItsPadding) {
    for (int i = 0; i < 200; ++i) {
        std::string signature = SubtitleHelper::MakeSignature("text " + std::to_string(i), "key");
        // HMAC-SHA256 gives 32 bytes. Ten groups of three make 40 characters, and the two bytes
        // left over make three more and one "=", hence 44 with the padding kept.
        ASSERT_EQ(signature.size(), 44u);
        EXPECT_EQ(signature.find_first_of("/+\n"), std::string::npos) << signature;
        EXPECT_EQ(signature.back(), '=');
    }
}

TEST(SubtitleAudioFrame, ABlockIsBase64In72CharacterLinesInsideTheServicesJson) {
    const std::string block = Bytes(SubtitleAudioQueue::kFrameBytes);
    const std::string base64 = SubtitleHelper::EncodeAudioBase64(block);
    // 1280 bytes are 426 groups of three and two bytes over, so 427 * 4 = 1708 characters. They
    // fill 23 lines of 72 and leave 52 for the last; a line feed after each of the 24 lines brings
    // the size to 1732.
    EXPECT_EQ(base64.size(), 1732u);
    EXPECT_EQ(std::count(base64.begin(), base64.end(), '\n'), 24);
    std::istringstream lines(base64);
    std::string line;
    std::vector<size_t> lengths;
    // getline drops the line feed, and the one that closes the text does not produce an empty 25th
    // line.
    while (std::getline(lines, line))
        lengths.push_back(line.size());
    ASSERT_EQ(lengths.size(), 24u);
    EXPECT_TRUE(std::all_of(lengths.begin(), lengths.end() - 1, [](size_t n) { return n == 72; }));
    EXPECT_EQ(lengths.back(), 52u);

    const std::string frame = SubtitleHelper::BuildAudioFrame(base64);
    // The order of these assignments has no effect, because a Json::Value object keeps its members
    // sorted by name. The comparison below pins the exact text of the frame, not just its content.
    Json::Value expected;
    expected["endFlag"] = true;
    expected["samples"] = base64;
    expected["srvSession"]["aue"] = "raw";
    expected["srvSession"]["dwa"] = "wpgs";
    expected["srvSession"]["rst"] = "json";
    EXPECT_EQ(frame, JsonToString(expected)) << "the compact writer's text, members in name order";
    // A search backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(frame.rfind(R"({"endFlag":true,"samples":")", 0), 0u);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), '\n'), 0) << "line feeds travel as \\n";

    Json::Value parsed;
    std::istringstream in(frame);
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &parsed, nullptr));
    // Parsing turns the escaped \n back into line feeds, so this follows the whole way from the
    // frame to the original block.
    EXPECT_EQ(DecodeBase64(parsed["samples"].asString()), block);
}

TEST(SubtitleResultFrame, DecodesTheWordsOfEveryShapeTheServiceSends) {
    auto result = [](const std::string& inner, const std::string& code = "00000") {
        Json::Value root;
        root["code"] = code;
        root["data"]["endFlag"] = false;
        root["data"]["result"] = inner;
        return JsonToString(root);
    };
    // The type and words of a row count only where decodes is true; what a failed call leaves in
    // its outputs is not part of the contract. Type "2" does decode, because refusing unknown
    // types is left to OnRecognitionFrame, while a result with no words is a failure.
    struct Case {
        const char* name;
        std::string frame;
        bool decodes;
        std::string type;
        std::string words;
    } cases[] = {
        {"two ws entries", testsupport::SpeechEndpoint::ResultFrame("1", {"hello", " world"}), true, "1",
         "hello world"},
        {"a final line", testsupport::SpeechEndpoint::ResultFrame("0", {"你好", "，", "世界"}), true, "0",
         "你好，世界"},
        {"several candidates",
         result(R"({"cn":{"st":{"type":"0","rt":[{"ws":[{"cw":[{"w":"a"},{"w":"b"}]}]},)"
                R"({"ws":[{"cw":[{"w":"c"}]}]}]}}})"),
         true, "0", "abc"},
        {"another type", testsupport::SpeechEndpoint::ResultFrame("2", {"x"}), true, "2", "x"},
        {"a number as a word", result(R"({"cn":{"st":{"type":"1","rt":[{"ws":[{"cw":[{"w":7}]}]}]}}})"), true,
         "1", "7"},
        {"code 00001", testsupport::SpeechEndpoint::ResultFrame("0", {"x"}, "00001"), false, "", ""},
        {"code 10105", testsupport::SpeechEndpoint::ResultFrame("0", {"x"}, "10105"), false, "", ""},
        {"rt an object", result(R"({"cn":{"st":{"type":"0","rt":{"ws":[]}}}})"), false, "0", ""},
        {"ws without cw", result(R"({"cn":{"st":{"type":"0","rt":[{"ws":[{"w":"x"}]}]}}})"), false, "0", ""},
        {"no words", testsupport::SpeechEndpoint::ResultFrame("0", {}), false, "0", ""},
        {"result not json", result("not json"), false, "", ""},
        {"not json", "hello", false, "", ""},
        {"an array", "[1,2]", false, "", ""},
        {"code an object", R"({"code":{"x":1},"data":{}})", false, "", ""},
        {"data a text", R"({"code":"00000","data":"x"})", false, "", ""},
        {"word an object", result(R"({"cn":{"st":{"type":"0","rt":[{"ws":[{"cw":[{"w":{}}]}]}]}}})"), false,
         "0", ""},
        {"type an array", result(R"({"cn":{"st":{"type":[],"rt":[]}}})"), false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared anew for each row, so that the words of one frame cannot pass for the result of
        // the next.
        std::string type;
        std::string words;
        EXPECT_EQ(SubtitleHelper::DecodeRecognitionFrame(c.frame, type, words), c.decodes);
        if (c.decodes) {
            EXPECT_EQ(type, c.type);
            EXPECT_EQ(words, c.words);
        }
    }
}

TEST(SubtitleResultFrame, StoresFinalAndPendingLinesInCodePage936) {
    SubtitleHelper helper;
    helper.OnRecognitionFrame(testsupport::SpeechEndpoint::ResultFrame("1", {"你好"}));
    helper.OnRecognitionFrame(testsupport::SpeechEndpoint::ResultFrame("1", {"你好", "世界"}));
    // Pending lines are appended, not replaced: both partial results are kept, and the last one
    // holds the sentence as far as it is known.
    ASSERT_EQ(helper.GetPendingSubtitles().size(), 2u);
    EXPECT_EQ(helper.GetPendingSubtitles().back().text, Utf8ToAnsi("你好世界"));
    EXPECT_EQ(helper.GetPendingSubtitles().back().type, 1);

    helper.OnRecognitionFrame(testsupport::SpeechEndpoint::ResultFrame("0", {"你好，世界。"}));
    EXPECT_TRUE(helper.GetPendingSubtitles().empty()) << "a final line ends the sentence in progress";
    ASSERT_EQ(helper.GetFinalSubtitles().size(), 1u);
    const SubtitleItem line = helper.GetFinalSubtitles().back();
    EXPECT_EQ(line.text, Utf8ToAnsi("你好，世界。"));
    EXPECT_EQ(line.type, 0);
    EXPECT_NE(line.clockText.find(':'), std::string::npos);
    // The bound is in milliseconds since 1970; a time in seconds would be about a thousand times
    // too small and fail here.
    EXPECT_GT(line.time, 1600000000000);

    // Ignored: another type, another code, bytes that are no UTF-8.
    helper.OnRecognitionFrame(testsupport::SpeechEndpoint::ResultFrame("2", {"x"}));
    helper.OnRecognitionFrame(testsupport::SpeechEndpoint::ResultFrame("0", {"x"}, "00001"));
    helper.OnRecognitionFrame(testsupport::SpeechEndpoint::ResultFrame("0", {"\xff\xfe"}));
    // The single line is still the one from before the three ignored frames, so none of them was
    // stored, not even as an empty text.
    EXPECT_EQ(helper.GetFinalSubtitles().size(), 1u);
    EXPECT_TRUE(helper.GetPendingSubtitles().empty());
}

TEST(SubtitleResultFrame, ACharacterThatCodePage936LacksCostsOnlyThatCharacter) {
    SubtitleHelper helper;
    helper.OnRecognitionFrame(
        testsupport::SpeechEndpoint::ResultFrame("0", {"会议", "\xF0\x9F\x98\x80", "开始"}));
    ASSERT_EQ(helper.GetFinalSubtitles().size(), 1u);
    // The emoji between the two words becomes one question mark, and the frame is neither dropped
    // nor cut off at that point.
    EXPECT_EQ(helper.GetFinalSubtitles().back().text, Utf8ToAnsi("会议?开始"));
}

TEST(SubtitleLines, TheHistoryHoldsAtMost3001FinalLines) {
    struct Case {
        size_t before;
        size_t after;
        bool oldestGoes;
    } cases[] = {{0, 1, false}, {2999, 3000, false}, {3000, 3001, false}, {3001, 3001, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        SubtitleHelper helper;
        for (size_t i = 0; i < c.before; ++i)
            helper.PushFinalSubtitle(Line(std::to_string(i)));
        // A pending line is added in each case to show that a final line clears the pending ones
        // whether or not the history was full.
        helper.PushPendingSubtitle(Line("pending", 1));
        helper.PushFinalSubtitle(Line("newest"));
        std::deque<SubtitleItem> finals = helper.GetFinalSubtitles();
        ASSERT_EQ(finals.size(), c.after);
        EXPECT_EQ(finals.back().text, "newest");
        // Starting from an empty history, the front is "newest" itself, so there is no numbered
        // line to look for.
        if (c.before > 0) {
            EXPECT_EQ(finals.front().text, c.oldestGoes ? "1" : "0");
        }
        EXPECT_TRUE(helper.GetPendingSubtitles().empty());
    }
}

// One thread pushes while this one clears and copies. The lists share a guard that has to cover
// the copy too, or a half-moved text could show up; final lines start with "f" and pending ones
// with "p", so a mix-up is visible.
TEST(SubtitleLines, ClearingWhileLinesArriveLeavesBothListsWhole) {
    SubtitleHelper helper;
    std::thread receiver([&] {
        for (int i = 0; i < 20000; ++i) {
            helper.PushPendingSubtitle(Line("p" + std::to_string(i), 1));
            if (i % 3 == 0)
                helper.PushFinalSubtitle(Line("f" + std::to_string(i)));
        }
    });
    for (int i = 0; i < 2000; ++i) {
        helper.ClearSubtitles();
        std::deque<SubtitleItem> finals = helper.GetFinalSubtitles();
        ASSERT_LE(finals.size(), SubtitleHelper::kMaxFinalLines + 1);
        for (const SubtitleItem& line : finals)
            ASSERT_EQ(line.text[0], 'f');
    }
    receiver.join();
    // Read only after the join, when nothing changes any more. The last multiple of 3 is 19998,
    // whose final line empties the pending list, so at most "p19999" can be left.
    EXPECT_LE(helper.GetPendingSubtitles().size(), 2u) << "pending lines since the last final one";
}

TEST(SubtitleAudio, ResamplesTo16kHzAndHandsOut1280ByteFrames) {
    SubtitleAudioQueue queue;
    // Input that arrives before InitResampler is discarded, not held back for later, so
    // initialisation has to come before the first audio.
    queue.Push(Bytes(2560).data(), 2560);
    EXPECT_EQ(queue.Size(), 0u) << "nothing without a resampler";
    ASSERT_TRUE(queue.InitResampler());

    // 40 ms at 32 kHz become 40 ms at 16 kHz: one frame.
    std::vector<int16_t> tone(1280);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(8000 * std::sin(i * 0.05));
    std::string bytes;
    SubtitleAudioQueue::SamplesToBytes(tone.data(), tone.size(), bytes);
    ASSERT_EQ(bytes.size(), 2560u);
    queue.Push(bytes.data(), bytes.size());
    // 1280 samples are halved to 640, which at two bytes each are 1280 bytes, exactly one frame.
    // That is why the second TakeFrame below finds nothing.
    EXPECT_EQ(queue.Size(), 1280u);
    std::string frame;
    ASSERT_TRUE(queue.TakeFrame(frame));
    EXPECT_EQ(frame.size(), 1280u);
    EXPECT_FALSE(queue.TakeFrame(frame));

    // An odd byte is no sample.
    std::vector<int16_t> samples;
    // The low byte comes first, so 01 02 becomes 0x0201, and the lone 03 is dropped. The second
    // call uses the largest and the smallest sample to check that the sign survives.
    SubtitleAudioQueue::BytesToSamples("\x01\x02\x03", 3, samples);
    EXPECT_EQ(samples, std::vector<int16_t>{0x0201});
    SubtitleAudioQueue::BytesToSamples("\xff\x7f\x00\x80", 4, samples);
    EXPECT_EQ(samples, (std::vector<int16_t>{32767, -32768}));
}

TEST(SubtitleAudio, TheQueueKeepsTheNewestFiveSeconds) {
    SubtitleAudioQueue queue;
    ASSERT_TRUE(queue.InitResampler());
    // A second resampler, run with the same rates and quality on the same blocks, predicts the
    // queue's bytes. The filter carries state from block to block, so a different division of the
    // input could not be relied on to match byte for byte.
    SpeexResamplerState* reference = speex_resampler_init(1, 32000, 16000, 3, nullptr);
    std::string expected;
    std::vector<int16_t> input(320);
    std::vector<int16_t> output(320);
    for (int tenMs = 0; tenMs < 800; ++tenMs) {  // 8 s
        // A sawtooth from -10000 to 9999 that runs on across the blocks, because the index counts
        // from the start of the audio. The subtraction is unsigned and wraps below zero; the cast
        // to 16 bits brings the negative value back.
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = static_cast<int16_t>(((tenMs * 320 + i) * 37) % 20000 - 10000);
        std::string bytes;
        SubtitleAudioQueue::SamplesToBytes(input.data(), input.size(), bytes);
        queue.Push(bytes.data(), bytes.size());
        // Both counts go in as the room available and come back as the samples used and written,
        // so they have to be set again for each block. Of the 320 places for output about half are
        // filled.
        spx_uint32_t in = 320;
        spx_uint32_t out = 320;
        speex_resampler_process_interleaved_int(reference, input.data(), &in, output.data(), &out);
        std::string converted;
        SubtitleAudioQueue::SamplesToBytes(output.data(), out, converted);
        expected += converted;
    }
    // Released ahead of the assertion below, which would leave the function early on failure.
    speex_resampler_destroy(reference);
    ASSERT_EQ(queue.Size(), SubtitleAudioQueue::kMaxQueuedBytes);
    std::string kept;
    std::string frame;
    while (queue.TakeFrame(frame))
        kept += frame;
    // Eight seconds at 16 kHz and two bytes a sample are 256000 bytes, of which the last five
    // seconds, 160000, remain. That is 125 frames of 1280 without a remainder, so taking whole
    // frames empties the queue, and the oldest 96000 bytes are the ones dropped.
    EXPECT_EQ(kept, expected.substr(expected.size() - SubtitleAudioQueue::kMaxQueuedBytes));
}

}  // namespace
