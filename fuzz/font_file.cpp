// The font data file reader on any bytes: loading, then laying out and
// painting a string of every kind of character at the screen's edges.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/font.h"
#include "kit/draw/backscreen.h"

namespace {

class ScreenSink final : public assets::GlyphSink {
public:
    void Paint(int x, int y, const assets::CoverageMask& mask, bool) override {
        kit::PaintCoverageRuns(x, y, mask.width, mask.height, mask.runs.data(), mask.runs.size(), mask.pixels.data(),
                               mask.width, 0xFFFFFF);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    auto font = assets::Font::FromBytes(std::vector<uint8_t>(data, data + size), size % 3, "fuzz.dft", &why);
    if (!font) return 0;
    // ASCII, a line feed, kana, the ideographic space and a bad byte, in
    // Shift-JIS; other code pages read the same bytes their own way.
    static const std::string text =
        "AB g\n\x82\xD2\x82\xBD\x81\x40\x83\x7B\xFF"
        "Zz09";
    ScreenSink screen;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{-40, -40}, std::pair{1900, 1060}, std::pair{960, 500}})
        font->LayOut(text, x, y, &screen);
    font->LayOut(text, 0, 0, nullptr);
    return 0;
}
