/*
 * Draws a text into an RGBA picture by laying out the same bytes twice. The first pass sends the
 * glyphs to BoundsSink, which only gathers their extent; the second shifts the pen origin so that
 * they fall inside an RgbaSink of the size found. The pixel limit is checked between the two,
 * before the canvas is allocated.
 */
#include <algorithm>

#include "kit/pictures/png_codec.h"
#include "tools/asset_commands.h"
#include "tools/command_args.h"
#include "tools/font_command_support.h"

namespace tools {
namespace {

// Where glyphs land, to size the picture before painting it.
class BoundsSink final : public assets::GlyphSink {
public:
    // The box grows from the pen origin, since all four edges start at 0. A glyph 10 wide at x =
    // -3 gives left = -3 and right = 7, while one at x = 5 leaves left at 0.
    void Paint(int x, int y, const assets::CoverageMask& mask, bool) override {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + mask.width);
        bottom = std::max(bottom, y + mask.height);
    }
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Glyph coverage as alpha over a transparent picture.
class RgbaSink final : public assets::GlyphSink {
public:
    RgbaSink(int width, int height, uint32_t colour)
        : width_(width), height_(height), colour_(colour), rgba_(static_cast<size_t>(width) * height * 4, 0) {}
    void Paint(int x, int y, const assets::CoverageMask& mask, bool) override {
        for (int my = 0; my < mask.height; ++my) {
            for (int mx = 0; mx < mask.width; ++mx) {
                const int px = x + mx, py = y + my;
                const uint32_t a = mask.pixels[static_cast<size_t>(my) * mask.width + mx];
                // Uncovered pixels stay as they were, and anything outside the canvas is clipped
                // so that the index below stays within rgba_.
                if (a == 0 || px < 0 || py < 0 || px >= width_ || py >= height_) continue;
                uint8_t* d = &rgba_[(static_cast<size_t>(py) * width_ + px) * 4];
                d[0] = static_cast<uint8_t>(colour_ >> 16);
                d[1] = static_cast<uint8_t>(colour_ >> 8);
                d[2] = static_cast<uint8_t>(colour_);
                // Where glyphs overlap, their alphas combine, with + 127 rounding the division to
                // nearest: 128 over 128 gives 128 + (128 * 127 + 127) / 255 = 128 + 64 = 192. The
                // colour is the same for every glyph, so it is simply overwritten.
                d[3] = static_cast<uint8_t>(a + (d[3] * (255 - a) + 127) / 255);
            }
        }
    }
    const std::vector<uint8_t>& rgba() const { return rgba_; }

private:
    int width_, height_;
    uint32_t colour_;
    std::vector<uint8_t> rgba_;
};

}  // namespace

int RunFontRenderCommand(const std::vector<std::string>& args, CommandIo& io) {
    ParsedArgs parsed;
    if (!ParseCommandArgs(args, {{"--colour", true}}, 3, 3, "font-render", &parsed, io.err)) return kExitUsage;
    if (parsed.help) {
        io.out << "usage: pitapita-assets font-render FILE.dft TEXT OUT.png [--colour RRGGBB]\n"
                  "Draws the UTF-8 TEXT with the game's own text layout onto a transparent PNG (default colour\n"
                  "000000). The picture's top-left is the pen origin, widened to hold every glyph.\n";
        return kExitOk;
    }
    const std::string hex = parsed.Get("--colour", "000000");
    // With exactly six hex digits assured, stoul below can neither throw nor go past 0xFFFFFF.
    if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        io.err << "pitapita-assets font-render: --colour takes six hex digits RRGGBB\n";
        return kExitUsage;
    }
    const uint32_t colour = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
    std::unique_ptr<assets::Font> font = OpenFontFile("font-render", parsed.positional[0], io.err);
    if (!font) return kExitFailure;
    std::string bytes;
    if (!TextInCodePage("font-render", parsed.positional[1], false, font->codePage(), &bytes, io.err))
        return kExitFailure;

    BoundsSink bounds;
    const int width = font->LayOut(bytes, 0, 0, &bounds);
    // The text width counts as well as the painted extent, and the 1 keeps the picture from being
    // empty when both are 0. With left = -3, right = 40 and width = 42 the picture is 45 wide.
    const long long pictureWidth = std::max({bounds.right, width, 1}) - bounds.left;
    const long long pictureHeight = std::max({bounds.bottom, font->lineBox().lineHeight, 1}) - bounds.top;
    if (pictureWidth * pictureHeight > kit::kMaxImagePixels) {
        io.err << "pitapita-assets font-render: the text is too large to render\n";
        return kExitFailure;
    }
    RgbaSink canvas(static_cast<int>(pictureWidth), static_cast<int>(pictureHeight), colour);
    // Cancels the bounds: with left = -3 the pen starts at x = 3, so the leftmost pixel column
    // lands at 0.
    font->LayOut(bytes, -bounds.left, -bounds.top, &canvas);
    std::string why;
    if (!kit::WritePngRgba(parsed.positional[2].c_str(), canvas.rgba().data(), static_cast<int>(pictureWidth),
                           static_cast<int>(pictureHeight), &why)) {
        io.err << "pitapita-assets font-render: " << parsed.positional[2] << ": " << why << "\n";
        return kExitFailure;
    }
    io.out << parsed.positional[2] << ": " << pictureWidth << "x" << pictureHeight << ", text width " << width << "\n";
    return kExitOk;
}

}  // namespace tools
