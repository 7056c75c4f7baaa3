// The font object behind a font handle: a parsed font data file, its line
// box as fixed at loading, the code page of its strings and its glyph cache.
// Lays out byte strings for drawing and measuring; what to paint with each
// glyph is the caller's (the back screen in the game, a PNG in our tool).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/font_file.h"
#include "assets/glyph_cache.h"

namespace assets {

// The metrics the layout works with, fixed once at loading.
struct FontLineBox {
    int cellHeight = 0;     // with the outline added and raised to an even value
    int maxGlyphWidth = 0;  // with the outline added
    int extraHeight = 0;
    int lineHeight = 0;     // cellHeight - extraHeight
    int cacheCellSide = 0;  // side of a square glyph cache cell
};

struct TextChar {
    uint32_t code = 0;
    bool hasSelector = false;  // a variation selector followed it
};

class GlyphSink {
public:
    virtual ~GlyphSink() = default;
    // One glyph's coverage with its top-left pixel at (x, y); outline is true
    // for the edge drawn under a glyph of a font with an outline.
    virtual void Paint(int x, int y, const CoverageMask& mask, bool outline) = 0;
};

class Font final {
public:
    // No outline is grown wider than this (the game never asks for one).
    static constexpr int kMaxOutlineWidth = 16;

    // From a font data file's bytes; name is only used in log lines. On
    // failure logs the reason (except for a file that is not a font data file
    // at all) and returns null; when why is given, the reason goes there
    // instead of the log.
    static std::unique_ptr<Font> FromBytes(std::vector<uint8_t> bytes, int outlineWidth, const char* name,
                                           std::string* why = nullptr);

    const FontFile& file() const { return *file_; }
    const FontLineBox& lineBox() const { return lineBox_; }
    int outlineWidth() const { return outlineWidth_; }
    // The code page its strings are decoded with.
    int codePage() const { return codePage_; }
    const GlyphCache& cache() const { return cache_; }

    std::vector<TextChar> Decode(std::string_view bytes) const;

    // Lays out text with the pen origin at (x, y), handing every glyph to be
    // painted to sink (none when measuring). Returns the largest pen position
    // reached: the width of the widest line by advances and kerning.
    int LayOut(std::string_view bytes, int x, int y, GlyphSink* sink);

private:
    Font(std::unique_ptr<FontFile> file, int outlineWidth);
    // The cached glyph for a character, decoding it on a miss; null when the
    // font has none.
    const CachedGlyph* FindGlyph(const TextChar& c);
    const CachedGlyph* DecodeIntoCache(const GlyphRecord& record);

    std::unique_ptr<FontFile> file_;
    int outlineWidth_ = 0;
    int codePage_ = 0;
    FontLineBox lineBox_;
    GlyphCache cache_;
};

// Grows an outline of the given width around a coverage mask: each pixel takes
// the largest coverage within that distance. The result is width * 2 larger on
// each axis and is drawn width pixels up and left of the glyph.
CoverageMask GrowOutline(const CoverageMask& glyph, int width);

}  // namespace assets
