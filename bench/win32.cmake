halvo_bench(bench_win32_messages SOURCES Win32MessagesBench.cpp DEPS win32)
