halvo_bench(net_http_request_bench SOURCES HttpRequestBench.cpp DEPS net db test_support spdlog::spdlog)
