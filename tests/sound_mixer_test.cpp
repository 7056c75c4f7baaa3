#include "kit/sound/sound_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using kit::SoundClip;
using kit::SoundMixer;

// A finished clip whose both channels hold value(frame).
std::unique_ptr<SoundClip> MakeClip(size_t frames, const std::function<int16_t(size_t)>& value) {
    auto clip = std::make_unique<SoundClip>(frames, frames);
    for (size_t i = 0; i < frames; ++i) {
        int16_t* f = clip->WritableFrame(i);
        f[0] = f[1] = value(i);
    }
    clip->Finish(frames);
    return clip;
}

std::unique_ptr<SoundClip> Ramp(size_t frames) {
    return MakeClip(frames, [](size_t i) { return static_cast<int16_t>(i); });
}

// The left channel of the next frames of the mix.
std::vector<int> Pull(SoundMixer& mixer, size_t frames) {
    std::vector<int16_t> out(frames * 2);
    mixer.Mix(out.data(), frames);
    std::vector<int> left(frames);
    for (size_t i = 0; i < frames; ++i) {
        EXPECT_EQ(out[2 * i], out[2 * i + 1]) << "channels differ at frame " << i;
        left[i] = out[2 * i];
    }
    return left;
}

TEST(SoundMixer, PlaysOnceThenFallsSilent) {
    auto clip = Ramp(100);
    SoundMixer mixer;
    mixer.AddSound(1, clip.get(), 3);
    ASSERT_TRUE(mixer.Play(1, false, true));
    std::vector<int> out = Pull(mixer, 150);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(out[i], i);
    for (int i = 100; i < 150; ++i) ASSERT_EQ(out[i], 0);
    EXPECT_FALSE(mixer.IsPlaying(1));
}

TEST(SoundMixer, LoopMeetsItsStartWithoutAGap) {
    auto clip = Ramp(100);
    SoundMixer mixer;
    mixer.AddSound(1, clip.get(), 1);
    mixer.Play(1, true, true);
    // Pulled in uneven pieces so the seam falls inside a pull.
    std::vector<int> out = Pull(mixer, 130);
    std::vector<int> rest = Pull(mixer, 120);
    out.insert(out.end(), rest.begin(), rest.end());
    for (int i = 0; i < 250; ++i) ASSERT_EQ(out[i], i % 100) << i;
    EXPECT_TRUE(mixer.IsPlaying(1));
}

TEST(SoundMixer, OverlapsUpToTheBufferCountThenRestartsTheOldest) {
    auto clip = Ramp(1000);
    SoundMixer mixer;
    mixer.AddSound(1, clip.get(), 3);
    mixer.Play(1, false, true);  // A
    Pull(mixer, 100);
    mixer.Play(1, false, true);  // B
    Pull(mixer, 100);
    mixer.Play(1, false, true);  // C
    EXPECT_EQ(Pull(mixer, 1)[0], 200 + 100 + 0);
    mixer.Play(1, false, true);  // all three sound: A, the oldest, starts again
    EXPECT_EQ(Pull(mixer, 1)[0], 0 + 101 + 1);
}

TEST(SoundMixer, StopIsImmediateAndPlayWithoutFromTopResumes) {
    auto clip = Ramp(1000);
    SoundMixer mixer;
    mixer.AddSound(1, clip.get(), 3);
    mixer.Play(1, true, false);  // never played: starts at the beginning
    EXPECT_EQ(Pull(mixer, 1)[0], 0);
    Pull(mixer, 49);
    mixer.Stop(1);
    EXPECT_FALSE(mixer.IsPlaying(1));
    EXPECT_EQ(Pull(mixer, 10), std::vector<int>(10, 0));

    mixer.Play(1, true, false);
    EXPECT_EQ(Pull(mixer, 1)[0], 50);
    mixer.Play(1, true, false);  // already sounding: no second play
    EXPECT_EQ(Pull(mixer, 1)[0], 51);
    mixer.Play(1, true, true);  // from the top: a second play beside it
    EXPECT_EQ(Pull(mixer, 1)[0], 52 + 0);
}

// The loudest sample the mix may send: -1 dBFS.
constexpr int kCeiling = 29204;

TEST(SoundMixer, LoudMixesAreTurnedDownNotClipped) {
    // Two plays of a near full-scale 500 Hz sine at the top volume: sixteen times
    // more than 16 bits hold, for a whole second.
    constexpr size_t kFrames = 48000;
    auto sine = [](size_t i) { return 30000.0 * std::sin(2 * M_PI * 500.0 * static_cast<double>(i) / 48000.0); };
    auto loud = MakeClip(kFrames, [&](size_t i) { return static_cast<int16_t>(std::lround(sine(i))); });
    SoundMixer mixer;
    mixer.AddSound(1, loud.get(), 2);
    mixer.SetVolume(1, kit::kMaxVolume);
    mixer.Play(1, false, true);
    mixer.Play(1, false, true);
    std::vector<int> out = Pull(mixer, kFrames);
    int highest = 0;
    for (size_t i = 0; i < kFrames; ++i) {
        ASSERT_LE(std::abs(out[i]), kCeiling) << "frame " << i;
        highest = std::max(highest, std::abs(out[i]));
    }
    EXPECT_GE(highest, kCeiling - 1);
    // The wave keeps its shape at a lower level: the gain out/in barely moves
    // within a period once the first peak has set it (clipping would flatten
    // the tops and let the sides through at full gain).
    for (size_t start = 96; start + 96 <= kFrames; start += 96 * 50) {
        double low = 1e9, high = 0;
        for (size_t i = start; i < start + 96; ++i) {
            double in = 8 * sine(i);
            if (std::abs(in) < 20000) continue;  // near zero the ratio only shows rounding
            double g = out[i] / in;
            low = std::min(low, g);
            high = std::max(high, g);
        }
        EXPECT_LT(high / low, 1.03) << "period from frame " << start;
    }
}

TEST(SoundMixer, AfterALoudBurstTheMixComesBackToFullLevel) {
    auto burst = MakeClip(4800, [](size_t i) { return static_cast<int16_t>(i % 2 ? -30000 : 30000); });
    auto quiet = Ramp(1000);
    SoundMixer mixer;
    mixer.AddSound(1, burst.get(), 2);
    mixer.AddSound(2, quiet.get(), 1);
    mixer.Play(1, false, true);
    mixer.Play(1, false, true);
    std::vector<int> during = Pull(mixer, 4800);
    EXPECT_EQ(during[0], kCeiling);
    EXPECT_EQ(during[1], -kCeiling);
    // Just after the burst the gain is still low: the mix does not jump back.
    mixer.Play(2, false, true);
    std::vector<int> after = Pull(mixer, 1000);
    EXPECT_LT(after[999], 999 * 3 / 4);
    // A second on, the mix passes bit for bit again.
    Pull(mixer, 48000);
    mixer.Play(2, false, true);
    std::vector<int> later = Pull(mixer, 1000);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(later[i], i);
}

TEST(SoundMixer, VolumeCurve) {
    struct Case {
        int volume;
        int sampleIn;
        int expectedOut;
    };
    const Case cases[] = {
        {255, 12345, 12345},    // nominal: unchanged
        {255, -12345, -12345},
        {0, 30000, 0},          // silent
        {-5, 30000, 0},
        {128, 20000, 5039},     // (128/255)^2, about -6 dB of amplitude twice
        {400, 10000, 24605},    // louder: (400/255)^2
        {400, 20000, kCeiling},  // louder than the ceiling: turned down to it
        {400, -20000, -kCeiling},
        {9999, 5000, 20000},    // capped at 510, four times
    };
    for (const Case& c : cases) {
        auto clip = MakeClip(1, [&](size_t) { return static_cast<int16_t>(c.sampleIn); });
        SoundMixer mixer;
        mixer.AddSound(1, clip.get(), 1);
        mixer.SetVolume(1, c.volume);
        mixer.Play(1, false, true);
        EXPECT_NEAR(Pull(mixer, 1)[0], c.expectedOut, 1) << "volume " << c.volume << ", sample " << c.sampleIn;
    }
}

TEST(SoundMixer, AdvanceEndsPlaysWhereMixingWould) {
    struct Case {
        bool loop;
        size_t advance;
        bool playing;
        int nextSample;
    };
    const Case cases[] = {
        {false, 99, true, 99}, {false, 100, false, 0}, {false, 1000000, false, 0},
        {true, 100, true, 0},  {true, 1234, true, 34},
    };
    for (const Case& c : cases) {
        auto clip = Ramp(100);
        SoundMixer mixer;
        mixer.AddSound(1, clip.get(), 1);
        mixer.Play(1, c.loop, true);
        mixer.Advance(c.advance);
        EXPECT_EQ(mixer.IsPlaying(1), c.playing) << c.loop << " " << c.advance;
        EXPECT_EQ(Pull(mixer, 1)[0], c.nextSample) << c.loop << " " << c.advance;
    }
}

TEST(SoundMixer, UnknownAndRemovedSoundsDoNothing) {
    auto clip = Ramp(100);
    SoundMixer mixer;
    EXPECT_FALSE(mixer.Play(7, false, true));
    mixer.AddSound(1, clip.get(), 1);
    mixer.Play(1, true, true);
    mixer.RemoveSound(1);
    EXPECT_FALSE(mixer.IsPlaying(1));
    EXPECT_FALSE(mixer.Play(1, false, true));
    EXPECT_EQ(Pull(mixer, 5), std::vector<int>(5, 0));
}

TEST(SoundMixer, APlayWaitsForItsDecoder) {
    SoundClip clip(100, 100);
    for (size_t i = 0; i < 100; ++i) clip.WritableFrame(i)[0] = clip.WritableFrame(i)[1] = static_cast<int16_t>(i);
    clip.Publish(40);
    SoundMixer mixer;
    mixer.AddSound(1, &clip, 1);
    mixer.Play(1, true, true);
    std::vector<int> out = Pull(mixer, 60);
    EXPECT_EQ(out[39], 39);
    EXPECT_EQ(out[40], 0);
    EXPECT_EQ(out[59], 0);
    EXPECT_TRUE(mixer.IsPlaying(1));
    clip.Finish(100);
    out = Pull(mixer, 61);
    EXPECT_EQ(out[0], 40) << "goes on where it waited";
    EXPECT_EQ(out[60], 0) << "and loops once complete";
}

}  // namespace
