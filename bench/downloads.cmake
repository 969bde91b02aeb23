# A recording downloaded through the file page's queue and the browser stand-in beside a raw Poco loop.
halvo_bench(bench_downloads SOURCES DownloadBench.cpp
    DEPS browser cef_testing meetingsdk_testing test_support win32_testing Poco::Net)
