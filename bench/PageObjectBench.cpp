// 100000 calls of a cheap function of the page object (app.GetBroadcastStatus: no log, one
// session read) from a service page's own script, through the extension's wrapper, the
// origin check and the dispatch, beside 100000 calls of a bare native function that a second
// extension declares the same way and whose handler only answers the same text. Both loops run
// in one page of one runtime, in turn, over several repetitions (each side going first in every
// other one). Reports the median time of each side and the median over the repetitions of
// bare/page object, the page object's call rate as a share of the bare one's, with the
// smallest and largest.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "browser/PageRuntime.h"

namespace {

constexpr int kCalls = 100000;
constexpr int kRepetitions = 15;

// The baseline's native: no context, no origin, no dispatch; the same answer.
class BareHandler : public CefV8Handler {
public:
    bool Execute(const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&,
                 CefRefPtr<CefV8Value>& retval, CefString&) override {
        retval = CefV8Value::CreateString(CefString(L"0"));
        return true;
    }

private:
    IMPLEMENT_REFCOUNTING(BareHandler);
};

// Declared as app declares its members, under the same name (the runtime copies a native's
// name at every call), in an object of its own.
constexpr char kBareExtension[] =
    "var bare = {};(function() {  bare.GetBroadcastStatus = function() {    native function "
    "GetBroadcastStatus();"
    "    return GetBroadcastStatus();  };})();";

std::string Loop(const std::string& call) {
    return "(function() { var answer; for (var i = 0; i < " + std::to_string(kCalls) +
           "; i++) answer = " + call + "; return answer; })()";
}

double MillisecondsOf(int browserId, const std::string& script, bool& ok) {
    auto start = std::chrono::steady_clock::now();
    CefRefPtr<CefV8Value> answer = cef::testing::Evaluate(browserId, script);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ok = ok && answer && answer->GetStringValue().ToString() == "0";
    return ms;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void PageObjectBesideBareNative(benchmark::State& state) {
    pagetest::PageRuntime runtime;
    if (!runtime.Start({{"v8/bare", kBareExtension, new BareHandler}})) {
        state.SkipWithError("the page runtime did not start");
        return;
    }
    runtime.pages.Add("/portal.html", "<title>portal</title>");
    CefRefPtr<pagetest::PageBrowser> page = pagetest::PageBrowser::Open(runtime.pages.Url("/portal.html"));
    if (!page) {
        state.SkipWithError("the portal page did not load");
        runtime.Stop();
        return;
    }
    const std::string pageObject = Loop("app.GetBroadcastStatus()");
    const std::string bareNative = Loop("bare.GetBroadcastStatus()");
    std::vector<double> app, bare, ratios;
    bool ok = true;
    for (auto _ : state) {
        MillisecondsOf(page->Id(), pageObject, ok);  // warms both alike
        MillisecondsOf(page->Id(), bareNative, ok);
        for (int repetition = 0; repetition < kRepetitions; ++repetition) {
            double appMs = 0;
            double bareMs = 0;
            if (repetition % 2 == 0) {
                appMs = MillisecondsOf(page->Id(), pageObject, ok);
                bareMs = MillisecondsOf(page->Id(), bareNative, ok);
            } else {
                bareMs = MillisecondsOf(page->Id(), bareNative, ok);
                appMs = MillisecondsOf(page->Id(), pageObject, ok);
            }
            app.push_back(appMs);
            bare.push_back(bareMs);
            ratios.push_back(bareMs / appMs);
        }
    }
    page->Close();
    runtime.Stop();
    if (!ok) {
        state.SkipWithError("a call did not answer \"0\"");
        return;
    }
    state.counters["page_object_ms"] = Median(app);
    state.counters["bare_native_ms"] = Median(bare);
    state.counters["ratio_bare_over_page_object"] = Median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["calls"] = kCalls;
}

}  // namespace

BENCHMARK(PageObjectBesideBareNative)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
