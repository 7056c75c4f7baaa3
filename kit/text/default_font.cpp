#include "kit/text/default_font.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kit/draw/backscreen.h"
#include "kit/draw/frame_record.h"
#include "kit/text/default_font_faces.h"
#include "kit/kit.h"
#include "kit/text/text_codec.h"

namespace kit {
namespace {

// Large enough for every size a scene uses, small enough that a glyph stays a
// few hundred kilobytes at most.
constexpr int kLargestSize = 400;
// A handful of sizes stay cached, so scenes that alternate sizes rasterise
// nothing again; beyond that the least recently used size goes.
constexpr size_t kCachedSizes = 4;
// Far more distinct characters than the game draws at one size; past it
// the size's cache starts again rather than growing without end.
constexpr size_t kGlyphsPerSize = 4096;

struct Glyph {
    int left = 0, top = 0;  // top: from the base line up to the first row
    int width = 0, height = 0;
    long advance = 0;       // 26.6 fixed point
    std::vector<uint8_t> coverage;
    std::vector<CoverageRun> runs;
};

struct SizeCache {
    int ascender = 0;    // pixels from the line top to the base line
    int lineHeight = 0;
    uint64_t lastUse = 0;
    std::unordered_map<char32_t, Glyph> glyphs;
};

bool IsZeroWidth(char32_t c) {
    return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) || c == 0x200B || c == 0xFEFF;
}

class DefaultFont final {
public:
    void SetSize(int size) {
        size = size == -1 ? kDefaultFontStartSize : std::clamp(size, 1, kLargestSize);
        size_ = size;
    }
    int Size() const { return size_; }

    // Finding the faces asks fontconfig, which can take a good part of a
    // second on a cold start: done once, ahead of the first draw when the
    // start-up names the font type.
    bool Ready() {
        if (!searched_) {
            searched_ = true;
            faces_ = DefaultFontFaces::Find();
        }
        return faces_ != nullptr;
    }

    void Draw(int x, int y, std::u32string_view text, uint32_t colour) {
        if (text.empty() || !Ready()) return;
        SizeCache& cache = Cache();
        const uint32_t rgb = ApplyBrightness(colour);
        long pen = 0;
        int lineTop = y;
        for (char32_t c : text) {
            if (c == U'\n') {
                pen = 0;
                lineTop += cache.lineHeight;
                continue;
            }
            const Glyph& g = GlyphOf(cache, c);
            if (g.width > 0 && g.height > 0 && c != U' ' && c != U'\u3000') {
                int gx = x + static_cast<int>((pen + 32) >> 6) + g.left;
                int gy = lineTop + cache.ascender - g.top;
                PaintCoverageRuns(gx, gy, g.width, g.height, g.runs.data(), g.runs.size(), g.coverage.data(), g.width,
                                  rgb);
            }
            pen += g.advance;
        }
    }

    // The widest line's advance, as Draw places the glyphs.
    int Width(std::u32string_view text) {
        if (text.empty() || !Ready()) return 0;
        SizeCache& cache = Cache();
        long pen = 0, widest = 0;
        for (char32_t c : text) {
            if (c == U'\n') {
                pen = 0;
                continue;
            }
            pen += GlyphOf(cache, c).advance;
            widest = std::max(widest, pen);
        }
        return static_cast<int>((widest + 32) >> 6);
    }

    int LineHeight() { return Ready() ? Cache().lineHeight : 0; }
    long RasterCount() const { return rasterCount_; }
    std::string FamilyFor(char32_t c) {
        if (!Ready()) return {};
        FT_Face face = faces_->FaceFor(c).face;
        return face && face->family_name ? face->family_name : "";
    }

private:
    SizeCache& Cache() {
        auto it = caches_.find(size_);
        if (it == caches_.end()) {
            if (caches_.size() >= kCachedSizes) {
                auto oldest = std::min_element(caches_.begin(), caches_.end(), [](const auto& a, const auto& b) {
                    return a.second.lastUse < b.second.lastUse;
                });
                caches_.erase(oldest);
            }
            it = caches_.emplace(size_, SizeCache{}).first;
            UseFacesAtSize();
            const FT_Size_Metrics& m = faces_->Primary()->size->metrics;
            it->second.ascender = static_cast<int>((m.ascender + 63) >> 6);
            it->second.lineHeight = static_cast<int>((m.height + 63) >> 6);
        }
        it->second.lastUse = ++useCount_;
        return it->second;
    }

    void UseFacesAtSize() {
        if (facesSize_ == size_) return;
        faces_->SetPixelSize(size_);
        facesSize_ = size_;
    }

    const Glyph& GlyphOf(SizeCache& cache, char32_t c) {
        auto it = cache.glyphs.find(c);
        if (it != cache.glyphs.end()) return it->second;
        if (cache.glyphs.size() >= kGlyphsPerSize) cache.glyphs.clear();
        return cache.glyphs.emplace(c, Rasterise(c)).first->second;
    }

    Glyph Rasterise(char32_t c) {
        Glyph g;
        if (c < 0x20 || IsZeroWidth(c)) return g;
        DefaultFontFaces::Choice choice = faces_->FaceFor(c);
        if (!choice.face) return g;  // no face has it: no box, no room
        UseFacesAtSize();
        ++rasterCount_;
        // Outlines even where a face carries bitmaps for small sizes (IPA
        // fonts do): those are one bit deep and would not be anti-aliased.
        if (FT_Load_Glyph(choice.face, choice.glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0 ||
            FT_Render_Glyph(choice.face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return g;
        const FT_GlyphSlot slot = choice.face->glyph;
        g.advance = slot->advance.x;
        const FT_Bitmap& b = slot->bitmap;
        if (b.pixel_mode != FT_PIXEL_MODE_GRAY || b.width == 0 || b.rows == 0) return g;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(b.width);
        g.height = static_cast<int>(b.rows);
        g.coverage.resize(static_cast<size_t>(g.width) * g.height);
        const int levels = std::max(b.num_grays - 1, 1);
        for (int row = 0; row < g.height; ++row) {
            const uint8_t* src = b.pitch >= 0 ? b.buffer + static_cast<ptrdiff_t>(row) * b.pitch
                                              : b.buffer + static_cast<ptrdiff_t>(g.height - 1 - row) * -b.pitch;
            uint8_t* dst = g.coverage.data() + static_cast<size_t>(row) * g.width;
            for (int col = 0; col < g.width; ++col) dst[col] = static_cast<uint8_t>(src[col] * 255 / levels);
        }
        g.runs = JoinCoverageRuns(FindCoverageRuns(g.coverage.data(), g.width, g.height));
        return g;
    }

    std::unique_ptr<DefaultFontFaces> faces_;
    bool searched_ = false;
    int size_ = kDefaultFontStartSize;
    int facesSize_ = 0;
    std::map<int, SizeCache> caches_;
    uint64_t useCount_ = 0;
    long rasterCount_ = 0;
};

DefaultFont& Font() {
    static DefaultFont font;
    return font;
}

}  // namespace

void DrawDefaultCodePoints(int x, int y, std::u32string_view text, uint32_t colour) { Font().Draw(x, y, text, colour); }
int DefaultFontSize() { return Font().Size(); }
int DefaultFontLineHeight() { return Font().LineHeight(); }
long DefaultFontRasterCount() { return Font().RasterCount(); }
std::string DefaultFontFamilyFor(char32_t c) { return Font().FamilyFor(c); }

}  // namespace kit

// Every type draws the same way, anti-aliased and without an outline, which is
// what the game's type asks for; the call finds the faces ahead of the first frame.
int SetDefaultFontType(int) {
    kit::Font().Ready();
    return 0;
}

int SetDefaultFontSize(int size) {
    return kit::RecordDrawing(kit::CallKey(kit::DrawCall::SetDefaultFontSize).Add(int64_t{size}), [size] {
        kit::Font().SetSize(size);
        return 0;
    });
}

namespace {
std::atomic<bool> textHidden{false};
}  // namespace

void kit::SetTextHidden(bool hidden) { textHidden = hidden; }
bool kit::TextHidden() { return textHidden; }

int DrawDefaultText(int x, int y, const char* text, unsigned int colour, unsigned int /*edge: no outline*/) {
    if (!text || !*text || kit::TextHidden()) return 0;
    std::string copy = text;
    kit::CallKey key(kit::DrawCall::DrawDefaultText);
    key.Add(int64_t{x}).Add(int64_t{y}).Add(copy).Add(int64_t{colour});
    return kit::RecordDrawing(key, [=, copy = std::move(copy)] {
        kit::Font().Draw(x, y, kit::DecodeToCodePoints(copy.c_str(), kit::kCodePageShiftJis), colour);
        return 0;
    });
}

int MeasureDefaultText(const char* text) {
    if (!text) return 0;
    return kit::Font().Width(kit::DecodeToCodePoints(text, kit::kCodePageShiftJis));
}

int DrawDefaultTextF(int x, int y, unsigned int colour, const char* format, ...) {
    if (!format) return 0;
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return DrawDefaultText(x, y, text, colour, 0);
}
