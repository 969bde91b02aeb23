/*
 * Feeds sample texts to the redaction functions and compares whole results, so text that must stay
 * is checked as strictly as text that must go. RedactSecrets works on free text, RedactLaunchLink
 * on a command-line link, RedactUrl and ScriptForLog cut the tail off. Narrow and wide strings go
 * through the same checks in places.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Redact.h"

namespace {

using hlog::RedactSecrets;

TEST(RedactTest, SecretValuesGoWhereverTheyStand) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Keys match in any case and with a prefix, as in newPwd, but not as part of another word:
    // compass, signal and vakuum stay. An empty value stays empty instead of turning into ***. In
    // an encoded link %3D and %26 play the parts of "=" and "&". A quoted JSON value keeps its
    // quotes and may hold an escaped one, as in a\"b, while a bare number is replaced whole.
    const Case cases[] = {
        // launch links and queries
        {"--url=orsen://join?action=1&num=123456&pwd=abc123&vak=K9x&name=Li",
         "--url=orsen://join?action=1&num=123456&pwd=***&vak=***&name=Li"},
        {"orsen://join?PWD=a%20b&VAK=z", "orsen://join?PWD=***&VAK=***"},
        {"--url=orsen%3A%2F%2Fjoin%3Fnum%3D1%26pwd%3Dsecret%26vak%3Dkey9",
         "--url=orsen%3A%2F%2Fjoin%3Fnum%3D1%26pwd%3D***%26vak%3D***"},
        {"newPwd=1&oldpwd=2&password=3", "newPwd=***&oldpwd=***&password=***"},
        // JSON, also inside a JSON string
        {R"({"Code":0,"Data":{"Token":"t.o:k,en","LoginKey":"lk","UserId":"42"}})",
         R"({"Code":0,"Data":{"Token":"***","LoginKey":"***","UserId":"42"}})"},
        {R"({"appSecret" : "a\"b", "n": 1})", R"({"appSecret" : "***", "n": 1})"},
        {R"("body":"{\"pwd\":\"p1\",\"x\":2}")", R"("body":"{\"pwd\":\"***\",\"x\":2}")"},
        {R"({"expires":3600,"refresh_token":12345})", R"({"expires":3600,"refresh_token":***})"},
        // headers and prose
        {"Authorization: Bearer abc.def\nHost: h", "Authorization: ***\nHost: h"},
        {"X-Token: abc", "X-Token: ***"},
        {"sign=deadbeef; path=/", "sign=***; path=/"},
        // what stays
        {"keyboard layout changed", "keyboard layout changed"},
        {"pwd=&num=1", "pwd=&num=1"},
        {"compass=north&signal=5", "compass=north&signal=5"},
        {"vakuum=1", "vakuum=1"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RedactSecrets(c.text), c.expected) << c.text;
    EXPECT_EQ(RedactSecrets(L"密码 pwd=秘密&num=1"), L"密码 pwd=***&num=1");
}

// The link parser takes a value up to "&": so does the mask, whatever the value holds.
TEST(RedactTest, ALaunchLinkLosesEverySecretValueUpToTheParsersBoundary) {
    struct Case {
        const char* link;
        const char* expected;
    };
    // Here a comma, semicolon, space, quote or second "=" does not end a value, whereas
    // RedactSecrets above stops at the semicolon after sign=deadbeef. In the query even "?"
    // belongs to the value, as in vak=K=y?x, but in the path pwd=p ends at it. Only a literal "&"
    // counts, so in the encoded row %26num%3D1 is masked along with the value.
    const Case cases[] = {
        {"--url=orsen://h/j?num=1&pwd=a,SECRET&vak=k;SECRET", "--url=orsen://h/j?num=1&pwd=***&vak=***"},
        {"--url=orsen://h/j?pwd=a b\"c'd\\e%26f}g&name=Li", "--url=orsen://h/j?pwd=***&name=Li"},
        {"--url=orsen://h/j?vak=K=y?x&pwd==", "--url=orsen://h/j?vak=***&pwd=***"},
        {"--url=orsen://h/j?pwd=&num=2&vak", "--url=orsen://h/j?pwd=&num=2&vak"},
        {"--url=orsen://h/j?name=Li,pwd=x y&f=im", "--url=orsen://h/j?name=Li,pwd=***&f=im"},
        {"--url=orsen://h/pwd=p?Num=1&PWD=p q", "--url=orsen://h/pwd=***?Num=1&PWD=***"},
        {"--url=orsen%3A%2F%2Fh%3Fpwd%3Ds%26num%3D1", "--url=orsen%3A%2F%2Fh%3Fpwd%3D***"},
        {"--url=orsen://h/j", "--url=orsen://h/j"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hlog::RedactLaunchLink(c.link), c.expected) << c.link;
    EXPECT_EQ(hlog::RedactLaunchLink(L"--url=orsen://h/j?pwd=密,码&num=1"),
              L"--url=orsen://h/j?pwd=***&num=1");
}

TEST(RedactTest, UrlsLoseQueryAndFragmentAndScriptsTheirArguments) {
    EXPECT_EQ(hlog::RedactUrl("https://app.halvo.example/h5/login?token=abc#top"),
              "https://app.halvo.example/h5/login");
    // The fragment comes first here and holds a "?"; the cut is made at whichever mark appears
    // earlier.
    EXPECT_EQ(hlog::RedactUrl(L"https://a/b#c?d"), L"https://a/b");
    EXPECT_EQ(hlog::RedactUrl("https://a/b"), "https://a/b");
    // Everything from the opening bracket on is dropped, and a script without one is returned as
    // it is.
    EXPECT_EQ(hlog::ScriptForLog("window.onLogin('{\"Token\":\"x\"}')"), "window.onLogin");
    EXPECT_EQ(hlog::ScriptForLog(L"refresh"), L"refresh");
}

}  // namespace
