// Cost of the default font's text once warm (ten lines of twenty Japanese
// characters a frame; goal under 0.5 ms) and of the frame that loads three
// minutes of music (goal: within two frame periods, 33 ms).
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kit/draw/backscreen.h"
#include "kit/clock.h"
#include "kit/text/default_font.h"
#include "kit/kit.h"
#include "kit/sound/sound.h"
#include "kit/text/text_codec.h"

namespace {

// Returns the lines in Shift-JIS: each is picked from the pool as UTF-32, written out as UTF-8 by
// hand, then converted by the kit's encoder.
std::vector<std::string> TenJapaneseLines() {
    const std::u32string pool =
        U"ぴたぴたボックスのステージをクリアしてハイスコアを目指そう爆弾で色を消す時間切れに注意操作説明右左上下決定取消";
    std::vector<std::string> lines;
    for (size_t i = 0; i < 10; ++i) {
        std::u32string line;
        // Line i starts 7 characters after the line before and steps by 3, so the lines differ.
        // The last index, 9 * 7 + 19 * 3 = 120, is past the pool's end, hence the modulo.
        for (size_t j = 0; j < 20; ++j) line.push_back(pool[(i * 7 + j * 3) % pool.size()]);
        std::string utf8, sjis;
        for (char32_t c : line) {  // the pool is all within the basic plane
            // There is no one-byte form here, so the pool must stay free of ASCII. The first
            // character, U+3074, takes the three-byte branch and becomes E3 81 B4.
            if (c < 0x800) {
                utf8 += static_cast<char>(0xC0 | (c >> 6));
            } else {
                utf8 += static_cast<char>(0xE0 | (c >> 12));
                utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            }
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
        if (!kit::EncodeFromUtf8(utf8, kit::kCodePageShiftJis, &sjis)) std::abort();
        lines.push_back(sjis);
    }
    return lines;
}

void BM_TenLinesOfDefaultText(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const bool alpha = state.range(1) != 0;
    SetDefaultFontType(18);
    SetDefaultFontSize(size);
    const std::vector<std::string> lines = TenJapaneseLines();
    auto frame = [&] {
        if (alpha) SetBlendMode(1, 180);
        // Lines advance by the font size plus 8 pixels: at size 40 they start at y = 40, 88 and so
        // on to 472.
        for (int i = 0; i < 10; ++i) DrawDefaultText(40, 40 + i * (size + 8), lines[i].c_str(), 0xFFFFFF, 0);
        SetBlendMode(0, 0);
    };
    frame();  // warm-up: the glyphs are rasterised here
    const long warm = kit::DefaultFontRasterCount();
    for (auto _ : state) frame();
    // Zero means every timed frame drew from glyphs cached by the warm-up; anything higher means
    // rasterising was timed too.
    state.counters["rasterised_after_warmup"] = static_cast<double>(kit::DefaultFontRasterCount() - warm);
}
BENCHMARK(BM_TenLinesOfDefaultText)
    ->ArgNames({"size", "alpha"})
    ->Args({16, 0})
    ->Args({40, 0})
    ->Args({40, 1})
    ->Unit(benchmark::kMicrosecond);

// Three minutes of a chord with some noise, made once with lame at 44.1 kHz
// (so resampling, as for a file a player drops in, is included) and kept in
// the temp folder.
std::string ThreeMinuteMp3() {
    namespace fs = std::filesystem;
    const fs::path mp3 = fs::temp_directory_path() / "pitapita-bench-3min.mp3";
    // An existing file is reused as it is, so after changing the sound below, delete it from the
    // temp folder to have it made again.
    if (fs::exists(mp3)) return mp3.string();
    const fs::path wav = fs::temp_directory_path() / "pitapita-bench-3min.wav";
    const uint32_t rate = 44100, frames = rate * 180;
    std::ofstream out(wav, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The size after this field: 36 bytes of remaining header plus 4 bytes a frame (two 16-bit
    // channels). That is 31,752,036 here, well within 32 bits.
    u32(36 + frames * 4);
    out.write("WAVEfmt ", 8);
    u32(16), u16(1), u16(2), u32(rate), u32(rate * 4), u16(4), u16(16);
    out.write("data", 4);
    u32(frames * 4);
    uint32_t noise = 1;
    for (uint32_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / rate, v = 0;
        // The fourth note changes each second, 440, 495, 550 then 605 Hz, and repeats. Four notes
        // at 0.15 plus noise of at most 0.05 peak at 0.65, so the 16-bit conversion below can't
        // overflow.
        for (double hz : {220.0, 277.2, 329.6, 440.0 * (1 + (i / rate) % 4 / 8.0)}) v += std::sin(2 * M_PI * hz * t) * 0.15;
        noise = noise * 1664525u + 1013904223u;
        v += (static_cast<double>(noise >> 8) / (1 << 24) - 0.5) * 0.1;
        auto s = static_cast<int16_t>(v * 32767);
        u16(static_cast<uint16_t>(s)), u16(static_cast<uint16_t>(s));
    }
    // Closing flushes the buffered samples, so that lame reads a complete file.
    out.close();
    const std::string command = "lame --quiet -b 192 '" + wav.string() + "' '" + mp3.string() + "'";
    const int rc = std::system(command.c_str());
    fs::remove(wav);
    // An empty path tells the caller to skip the benchmark.
    return rc == 0 && fs::exists(mp3) ? mp3.string() : std::string();
}

// CPU time of this thread: what a load costs the frame when other programs
// are not competing for the cores.
double ThreadCpuMs() {
    timespec t{};
    // Counts the calling thread only, so decoding done on other threads is not in the figure.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_LoadThreeMinuteMp3(benchmark::State& state) {
    const std::string path = ThreeMinuteMp3();
    if (path.empty()) {
        state.SkipWithError("needs lame to make the three-minute MP3 (apt-get install lame)");
        return;
    }
    kit::StartAudio(false);
    double slowestLoadMs = 0, backgroundMs = 0, loadCpuMs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double cpuStart = ThreadCpuMs();
        int handle = LoadSoundFile(path.c_str(), 3, -1);
        loadCpuMs += ThreadCpuMs() - cpuStart;
        auto loaded = std::chrono::steady_clock::now();
        if (handle < 0) {
            state.SkipWithError("the MP3 did not load");
            return;
        }
        while (!kit::SoundFullyDecoded(handle)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Waiting for the full decode lets each round's background time be measured and keeps that
        // work from running into the next load.
        auto decoded = std::chrono::steady_clock::now();
        ReleaseSound(handle);
        double loadMs = std::chrono::duration<double, std::milli>(loaded - start).count();
        // Manual time is given in seconds and covers the load call alone, not the wait for
        // decoding or the release.
        state.SetIterationTime(loadMs / 1000.0);
        // The goal is for a single frame, so the worst load is kept as well; a mean would hide one
        // slow round.
        slowestLoadMs = std::max(slowestLoadMs, loadMs);
        backgroundMs += std::chrono::duration<double, std::milli>(decoded - loaded).count();
    }
    state.counters["slowest_load_ms"] = slowestLoadMs;
    state.counters["load_cpu_ms"] = loadCpuMs / static_cast<double>(state.iterations());
    state.counters["background_decode_ms"] = backgroundMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LoadThreeMinuteMp3)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
