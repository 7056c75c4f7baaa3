// The kit's sound operations on real MP3s (tests/fixtures/sound, made by its
// script), on the virtual clock and with the mix pulled by hand.
#include "kit/sound/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

#include "kit/clock.h"
#include "kit/kit.h"
#include "kit/platform.h"
#include "kit/sound/sound_clip.h"
#include "tests/support/scratch_dir.h"

namespace {

const std::string kFixtures = PITAPITA_SOURCE_DIR "/tests/fixtures/sound/";
const std::string kBeep = kFixtures + "beep_300ms_48k.mp3";  // 0.3 s, 1 kHz, half scale
const std::string kLoop = kFixtures + "loop_1s_480hz_48k.mp3";  // 1 s, 480 Hz, half scale
const std::string kTone44 = kFixtures + "tone_500ms_440hz_44k.mp3";  // 0.5 s, 440 Hz, 44.1 kHz

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::UseVirtualClock(1000);
        kit::StartAudio(false);
        // Each test decodes afresh.
        kit::SetDecodedSoundBudget(0);
        kit::SetDecodedSoundBudget(kit::kDefaultDecodedSoundBudget);
    }
    void TearDown() override {
        ReleaseAllSounds();
        kit::UseRealClock();
    }

    static std::vector<int> PullLeft(size_t frames) {
        std::vector<int16_t> mix(frames * 2);
        kit::PullMixedAudio(mix.data(), frames);
        std::vector<int> left(frames);
        for (size_t i = 0; i < frames; ++i) left[i] = mix[2 * i];
        return left;
    }

    // Waits for the background decoder, so that what is pulled does not
    // depend on how busy the machine is.
    static int Load(const std::string& path, int buffers = 3) {
        int handle = LoadSoundFile(path.c_str(), buffers, -1);
        EXPECT_GE(handle, 0) << path;
        for (int i = 0; i < 1000 && !kit::SoundFullyDecoded(handle); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(kit::SoundFullyDecoded(handle)) << path;
        return handle;
    }

    // Plays a sound of at most a second once and returns all that was heard.
    static std::vector<int> HeardOnce(int handle) {
        PlaySound(handle, kPlayOnce, 1);
        std::vector<int> heard = PullLeft(kit::kMixRate * 11 / 10);
        EXPECT_EQ(IsSoundPlaying(handle), 0);
        return heard;
    }
};

int Peak(const std::vector<int>& s) {
    int peak = 0;
    for (int v : s) peak = std::max(peak, std::abs(v));
    return peak;
}

// The browser build without threads: the start at the load, the rest a
// slice a frame, and the same samples as a decoding on a thread.
TEST_F(SoundTest, WithoutThreadsTheRestOfAFileIsDecodedBetweenFrames) {
    const std::vector<int> whole = HeardOnce(Load(kLoop));
    ReleaseAllSounds();
    kit::SetDecodedSoundBudget(0);
    kit::SetDecodedSoundBudget(kit::kDefaultDecodedSoundBudget);

    kit::SetSoundDecodingBetweenFrames(true);
    const int released = LoadSoundFile(kBeep.c_str(), 3, -1);
    const int loop = LoadSoundFile(kLoop.c_str(), 3, -1);
    ASSERT_GE(loop, 0);
    ReleaseSound(released);  // its slices are skipped, not decoded into freed memory
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(kit::SoundFullyDecoded(loop)) << "no thread decodes it";
    int frames = 0;
    while (!kit::SoundFullyDecoded(loop) && frames < 100) {
        kit::DecodeSoundsBetweenFrames();
        ++frames;
    }
    kit::SetSoundDecodingBetweenFrames(false);
    EXPECT_GE(frames, 2);
    EXPECT_LE(frames, 4);
    EXPECT_EQ(HeardOnce(loop), whole);
}

TEST_F(SoundTest, APlayStopsAsMuchVirtualTimeAfterItStartedAsTheSoundLasts) {
    int beep = Load(kBeep);
    ASSERT_EQ(PlaySound(beep, kPlayOnce, 1), 0);
    SleepMs(299);
    EXPECT_EQ(IsSoundPlaying(beep), 1);
    SleepMs(1);
    EXPECT_EQ(IsSoundPlaying(beep), 0);

    // The title's way of waiting for its enter sound ends on time too.
    PlaySound(beep, kPlayOnce, 1);
    int waited = 0;
    while (IsSoundPlaying(beep) == 1) {
        SleepMs(1);
        ++waited;
    }
    EXPECT_EQ(waited, 300);
}

// A scene may play a sound in the frame that releases it: the play finishes,
// the handle is gone at once, and nothing else about handles changes.
TEST_F(SoundTest, ASoundReleasedWhilePlayingOnceFinishesItsPlay) {
    int beep = Load(kBeep);
    int loop = Load(kLoop);
    PlaySound(beep, kPlayOnce, 1);
    PlaySound(loop, kPlayLoop, 1);
    ASSERT_EQ(ReleaseSound(beep), 0);
    ASSERT_EQ(ReleaseSound(loop), 0);
    EXPECT_EQ(IsSoundPlaying(beep), -1);
    EXPECT_EQ(PlaySound(beep, kPlayOnce, 1), -1);
    EXPECT_EQ(ReleaseSound(beep), -1);
    EXPECT_EQ(kit::ReleasedSoundsStillPlaying(), 1u) << "the loop stops with its release";
    const std::vector<int> heard = PullLeft(kit::kMixRate * 3 / 10);
    EXPECT_GT(Peak(heard), 8000) << "the beep plays on";
    EXPECT_GT(Peak(std::vector<int>(heard.end() - 4800, heard.end())), 8000) << "to its end";
    EXPECT_EQ(kit::ReleasedSoundsStillPlaying(), 0u);
    EXPECT_EQ(Peak(PullLeft(4800)), 0);
}

TEST_F(SoundTest, LoopsUntilStoppedAndStopIsImmediate) {
    int loop = Load(kLoop);
    PlaySound(loop, kPlayLoop, 1);
    SleepMs(60000);
    EXPECT_EQ(IsSoundPlaying(loop), 1);
    EXPECT_EQ(StopSound(loop, 0), 0);
    EXPECT_EQ(IsSoundPlaying(loop), 0);
}

TEST_F(SoundTest, ALoopIsSeamlessAcrossItsEnd) {
    int loop = Load(kLoop);
    PlaySound(loop, kPlayLoop, 1);
    std::vector<int> s = PullLeft(60000);  // the seam is at 48000

    // The file is 480 periods of a sine from phase 0. Played gaplessly the
    // wave keeps that phase throughout, across the seam as well; encoder
    // delay left in would shift it and put a silent stretch at the seam.
    auto phase = [](size_t i) { return 2 * M_PI * 480 * static_cast<double>(i % 48000) / 48000.0; };
    double sinPart = 0, cosPart = 0;
    for (size_t i = 10000; i < 40000; ++i) {
        sinPart += s[i] * std::sin(phase(i)) / 15000.0;
        cosPart += s[i] * std::cos(phase(i)) / 15000.0;
    }
    double amplitude = std::hypot(sinPart, cosPart);
    ASSERT_GT(amplitude, 14000);  // half scale, give or take the coding
    EXPECT_LT(std::fabs(cosPart), 0.02 * amplitude) << "the wave is shifted";
    auto largestError = [&](size_t from, size_t to) {
        double error = 0;
        for (size_t i = from; i < to; ++i)
            error = std::max(error, std::fabs(s[i] - sinPart * std::sin(phase(i)) - cosPart * std::cos(phase(i))));
        return error;
    };
    EXPECT_LT(largestError(10000, 40000), 0.05 * amplitude);
    EXPECT_LT(largestError(47000, 49000), 0.1 * amplitude) << "a gap or a jump at the seam";
}

TEST_F(SoundTest, OtherSampleRatesAreResampledToTheMixRate) {
    int tone = Load(kTone44);
    PlaySound(tone, kPlayOnce, 1);
    std::vector<int> s = PullLeft(24000);
    // Pitch from the rising zero crossings: 440 Hz, not 479 as unresampled.
    std::vector<size_t> rising;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) rising.push_back(i);
    ASSERT_GT(rising.size(), 100u);
    double hz = (rising.size() - 1) * 48000.0 / (rising.back() - rising.front());
    EXPECT_NEAR(hz, 440.0, 2.0);

    // And it lasts its 0.5 s on the clock.
    StopSound(tone);
    PlaySound(tone, kPlayOnce, 1);
    SleepMs(498);
    EXPECT_EQ(IsSoundPlaying(tone), 1);
    SleepMs(4);
    EXPECT_EQ(IsSoundPlaying(tone), 0);
}

TEST_F(SoundTest, PlaysOverlapUpToTheBufferCount) {
    int beep = Load(kBeep, 2);
    SetSoundVolume(180, beep);  // two plays together stay under the mix's limiter
    PlaySound(beep, kPlayOnce, 1);
    int one = Peak(PullLeft(2000));
    StopSound(beep);
    PlaySound(beep, kPlayOnce, 1);
    PlaySound(beep, kPlayOnce, 1);
    int two = Peak(PullLeft(2000));
    StopSound(beep);
    for (int i = 0; i < 3; ++i) PlaySound(beep, kPlayOnce, 1);  // the third restarts the oldest
    int three = Peak(PullLeft(2000));
    EXPECT_NEAR(two, 2 * one, 4);
    EXPECT_EQ(three, two);
}

TEST_F(SoundTest, VolumeAbove255IsLouderAndLimitedNotWrapped) {
    int beep = Load(kBeep);
    auto playAt = [&](int volume) {
        StopSound(beep);
        SetSoundVolume(volume, beep);
        PlaySound(beep, kPlayOnce, 1);
        return PullLeft(4000);
    };
    std::vector<int> nominal = playAt(255);
    std::vector<int> loud = playAt(400);
    std::vector<int> silent = playAt(0);

    EXPECT_GT(Peak(nominal), 14000);
    EXPECT_LT(Peak(nominal), 20000);
    // The limiter holds the mix at -1 dBFS.
    EXPECT_EQ(*std::max_element(loud.begin(), loud.end()), 29204);
    EXPECT_EQ(*std::min_element(loud.begin(), loud.end()), -29204);
    for (size_t i = 0; i < nominal.size(); ++i) {
        // Never the opposite sign (a wrap), never quieter than nominal.
        if (nominal[i] > 100) {
            ASSERT_GE(loud[i], nominal[i]) << i;
        } else if (nominal[i] < -100) {
            ASSERT_LE(loud[i], nominal[i]) << i;
        }
    }
    EXPECT_EQ(Peak(silent), 0);
}

TEST_F(SoundTest, BadHandlesGiveMinusOne) {
    int beep = Load(kBeep);
    ASSERT_EQ(ReleaseSound(beep), 0);
    for (int handle : {-1, beep, 12345, 0}) {
        EXPECT_EQ(PlaySound(handle, kPlayOnce, 1), -1) << handle;
        EXPECT_EQ(IsSoundPlaying(handle), -1) << handle;
        EXPECT_EQ(StopSound(handle), -1) << handle;
        EXPECT_EQ(SetSoundVolume(255, handle), -1) << handle;
        EXPECT_EQ(ReleaseSound(handle), -1) << handle;
    }
    int again = Load(kBeep);
    EXPECT_EQ(PlaySound(again, 2, 1), -1) << "play types are 1 and 3";
    PlaySound(again, kPlayLoop, 1);
    EXPECT_EQ(ReleaseAllSounds(), 0);
    EXPECT_EQ(IsSoundPlaying(again), -1);
    EXPECT_EQ(Peak(PullLeft(100)), 0) << "released sounds fall silent";
}

TEST_F(SoundTest, ReleasingMusicWhileItDecodesIsSafe) {
    kit::SetDecodedSoundBudget(0);  // so that each release ends its decoding
    for (int i = 0; i < 5; ++i) {
        int loop = LoadSoundFile(kLoop.c_str(), 3, -1);
        ASSERT_GE(loop, 0);
        PlaySound(loop, kPlayLoop, 1);
        PullLeft(100);
        EXPECT_EQ(ReleaseSound(loop), 0);
    }
}

// Every stage loads its music and bomb again: the second load of the same
// bytes (by any path) shares the first decoding, and each handle still plays,
// stops and is released on its own.
TEST_F(SoundTest, ALoadOfBytesDecodedBeforeDecodesNothingAndSoundsTheSame) {
    PullLeft(kit::kMixRate);  // the limiter forgets the tests before
    int first = Load(kLoop);
    const std::vector<int> firstHeard = HeardOnce(first);
    ASSERT_GT(Peak(firstHeard), 14000);
    const size_t decoded = kit::SoundFilesDecoded();
    ASSERT_EQ(ReleaseSound(first), 0);

    const std::string copy = testscratch::Path("same-bytes.mp3");
    std::filesystem::copy_file(kLoop, copy, std::filesystem::copy_options::overwrite_existing);
    int again = LoadSoundFile(kLoop.c_str(), 3, -1);
    int byCopy = LoadSoundFile(copy.c_str(), 3, -1);
    ASSERT_GE(again, 0);
    ASSERT_GE(byCopy, 0);
    EXPECT_EQ(kit::SoundFilesDecoded(), decoded);
    EXPECT_EQ(HeardOnce(again), firstHeard);

    // Two handles on one decoding (quieter, so that the two together stay
    // under the limiter): a release ends only its own.
    SetSoundVolume(180, again);
    SetSoundVolume(180, byCopy);
    const std::vector<int> quiet = HeardOnce(again);
    PlaySound(again, kPlayOnce, 1);
    PlaySound(byCopy, kPlayLoop, 1);
    EXPECT_GT(Peak(PullLeft(1000)), Peak(std::vector<int>(quiet.begin(), quiet.begin() + 1000)) * 3 / 2);
    ASSERT_EQ(ReleaseSound(byCopy), 0);
    EXPECT_EQ(IsSoundPlaying(byCopy), -1);
    EXPECT_EQ(IsSoundPlaying(again), 1);
    const std::vector<int> rest = PullLeft(quiet.size() - 1000);
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), quiet.begin() + 1000)) << "the loop stopped with its handle";
    SetSoundVolume(255, again);

    // A play once outlives its handle and the decoding being forgotten.
    PlaySound(again, kPlayOnce, 1);
    ASSERT_EQ(ReleaseSound(again), 0);
    kit::SetDecodedSoundBudget(0);
    EXPECT_EQ(PullLeft(firstHeard.size()), firstHeard);
    EXPECT_EQ(kit::ReleasedSoundsStillPlaying(), 0u);

    // Other bytes decode; forgotten ones decode again, to the same samples.
    Load(kBeep);
    int afresh = Load(kLoop);
    EXPECT_EQ(kit::SoundFilesDecoded(), decoded + 2);
    EXPECT_EQ(HeardOnce(afresh), firstHeard);
}

TEST_F(SoundTest, APreloadedSoundsLoadDecodesNothingAndSoundsTheSame) {
    PullLeft(kit::kMixRate);  // the limiter forgets the tests before
    const int decodedAlone = Load(kLoop);
    const std::vector<int> expected = HeardOnce(decodedAlone);
    ASSERT_GT(Peak(expected), 14000);
    ASSERT_EQ(ReleaseSound(decodedAlone), 0);
    kit::SetDecodedSoundBudget(0);  // forgotten, so the preload has to decode it
    kit::SetDecodedSoundBudget(kit::kDefaultDecodedSoundBudget);

    const std::string damaged = testscratch::Path("damaged.mp3");
    std::ofstream(damaged, std::ios::binary) << "not a sound at all";
    const size_t before = kit::SoundFilesDecoded();
    kit::PreloadSounds({"no/such/sound.mp3", damaged, kLoop, kBeep});
    kit::WaitForPreloadedSounds();
    EXPECT_EQ(kit::SoundFilesDecoded(), before + 2);

    const int loop = Load(kLoop);
    const int beep = Load(kBeep);
    EXPECT_EQ(kit::SoundFilesDecoded(), before + 2);
    EXPECT_EQ(HeardOnce(loop), expected);
    EXPECT_GT(Peak(HeardOnce(beep)), 14000);
    // The files the preload passed over still fail their load.
    EXPECT_EQ(LoadSoundFile(damaged.c_str(), 3, -1), -1);
    EXPECT_EQ(LoadSoundFile("no/such/sound.mp3", 3, -1), -1);
}

TEST_F(SoundTest, ALoadOfASoundStillPreloadingWaitsForItInsteadOfDecodingItAgain) {
    const size_t before = kit::SoundFilesDecoded();
    kit::PreloadSounds({kBeep, kTone44, kLoop});
    const int loop = LoadSoundFile(kLoop.c_str(), 3, -1);
    ASSERT_GE(loop, 0);
    EXPECT_EQ(kit::SoundFilesDecoded(), before + 3);
    // Stopping the output while the helper may still run is safe.
    kit::StopSoundOutput();
    kit::StartAudio(false);
    kit::PreloadSounds({kBeep, kTone44, kLoop});
    kit::StopSoundOutput();
    kit::StartAudio(false);
}

std::string WriteTemp(const std::string& name, const std::string& bytes) {
    const std::string path = testscratch::Path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A WAV file of a sine: its samples hold byte pairs that look like MPEG frame
// headers, which mpg123 alone takes for a few frames of audio.
std::string SineWav() {
    std::string pcm;
    for (int i = 0; i < 44100; ++i) {
        int16_t v = static_cast<int16_t>(16000 * std::sin(i * 2 * M_PI * 440 / 44100));
        pcm.push_back(static_cast<char>(v & 0xFF));
        pcm.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    return "RIFF" + u32(36 + pcm.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(44100) + u32(88200) +
           u16(2) + u16(16) + "data" + u32(pcm.size()) + pcm;
}

TEST_F(SoundTest, BadFilesGiveMinusOneAndSayWhy) {
    const std::string beep = ReadAll(kBeep);
    std::mt19937 random(7);
    std::string noise(20000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    struct Case {
        const char* name;
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {"missing", kFixtures + "no-such-sound.mp3", "no such file"},
        {"empty", WriteTemp("empty.mp3", ""), "empty"},
        {"cut inside a frame", WriteTemp("cut.mp3", beep.substr(0, 3000)), "truncated"},
        {"cut between frames", WriteTemp("cut-frame.mp3", beep.substr(0, 384 * 8)), "truncated"},
        {"cut inside the tag", WriteTemp("cut-tag.mp3", beep.substr(0, 100)), "not an MP3"},
        {"text", WriteTemp("text.mp3", "this is not a sound at all\n"), "not an MP3"},
        {"noise", WriteTemp("noise.mp3", noise), "not an MP3"},
        {"wav", WriteTemp("sine.mp3", SineWav()), "not an MP3"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        int handle = LoadSoundFile(c.path.c_str(), 3, -1);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(handle, -1) << c.name;
        EXPECT_NE(log.find(c.path), std::string::npos) << c.name << ": " << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << c.name << ": " << log;
    }
    // A tag after the last frame is not a cut.
    EXPECT_GE(LoadSoundFile(WriteTemp("id3v1.mp3", beep + "TAG" + std::string(125, ' ')).c_str(), 3, -1), 0);
}

}  // namespace
