halvo_bench(meeting_subtitle_audio_bench SOURCES SubtitleAudioBench.cpp DEPS meeting halvo::speexdsp halvo::cryptopp)
