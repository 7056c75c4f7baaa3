// The unchanged frame: every drawing call of kit.h is recorded by what it was
// asked (the call, its arguments, its handles), and while a frame's calls are
// the same as the last frame's, in the same order, they are held back instead
// of carried out. At PresentScreen a frame whose calls all matched is
// dropped: the back screen, and the window, already show its picture. The
// first call that differs carries out the held-back ones and everything after
// it at once, so a changed frame draws exactly as before.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace kit {

enum class DrawCall : uint32_t {
    ClearScreen = 1,
    ClearRect,
    SetBlendMode,
    SetDrawBrightness,
    SetDefaultFontSize,
    DrawImage,
    DrawImageCycle,
    DrawImageTransformed,
    DrawRadialGauge,
    DrawRect,
    DrawRoundRect,
    DrawTriangle,
    DrawFontText,
    DrawDefaultText,
};

// splitmix64's finaliser: every input bit reaches every output bit.
uint64_t MixBits(uint64_t h);

// A call and its arguments folded into 64 bits.
class CallKey {
public:
    explicit CallKey(DrawCall call) { Add(static_cast<int64_t>(call)); }
    CallKey& Add(int64_t value);
    CallKey& Add(double value);
    CallKey& Add(std::string_view bytes);
    uint64_t Value() const { return hash_; }

private:
    uint64_t hash_ = 0x243F6A8885A308D3ull;
};

// Carries out run, or holds it back while this frame repeats the last one
// (returning what the same call returned then). run holds copies of all it
// uses. Drawing calls made while another one runs are carried out at once.
int RecordDrawing(const CallKey& key, std::function<int()> run);

// Carries out what is held back: something is about to read the pixels, or
// to end a handle a held-back call uses.
void RunHeldBackDrawings();

// The last frame's calls may no longer draw what they drew (a handle was
// released, the draw state was reset): this frame is drawn in full.
void ForgetLastFrame();

// The back screen's pixels were written directly: neither this frame's calls
// nor the last's describe them, and the next frame is drawn in full too.
void ForgetThisFrame();

// Ends the frame at PresentScreen; true when it repeated the last frame call
// for call, so nothing of it was drawn and the back screen already holds it.
bool EndFrameRecord();

}  // namespace kit
