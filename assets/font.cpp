#include "assets/font.h"

#include <algorithm>
#include <new>

#include "kit/log.h"
#include "kit/text/text_codec.h"

namespace assets {
namespace {

constexpr uint32_t kLineFeed = 10;
constexpr uint32_t kSpace = 32;
constexpr uint32_t kIdeographicSpace = 0x3000;

bool IsVariationSelector(uint32_t c) {
    return c >= fontfile::kVariationSelectorFirst && c <= fontfile::kVariationSelectorLast;
}

// A kerning pair's adjustment may be any 32-bit value in a damaged file: the
// pen stays within a billion pixels either way, so adding never overflows.
int KernedPen(int pen, int adjust) {
    constexpr int64_t kLimit = 1 << 30;
    return static_cast<int>(std::clamp(int64_t{pen} + adjust, -kLimit, kLimit));
}

FontLineBox FixLineBox(const FontMetrics& m, int outlineWidth) {
    FontLineBox box;
    box.cellHeight = m.cellHeight + 2 * outlineWidth;
    box.maxGlyphWidth = m.maxGlyphWidth + 2 * outlineWidth;
    if (box.cellHeight % 2 != 0) ++box.cellHeight;
    box.extraHeight = m.extraHeight;
    box.lineHeight = box.cellHeight - box.extraHeight;
    box.cacheCellSide = std::max((box.maxGlyphWidth + 7) / 8 * 8, box.cellHeight);
    return box;
}

}  // namespace

Font::Font(std::unique_ptr<FontFile> file, int outlineWidth)
    : file_(std::move(file)), outlineWidth_(std::clamp(outlineWidth, 0, kMaxOutlineWidth)) {
    const FontMetrics& m = file_->metrics();
    codePage_ = m.codePage != fontfile::kNoCodePage ? m.codePage : kit::kCodePageShiftJis;
    lineBox_ = FixLineBox(m, outlineWidth_);
}

std::unique_ptr<Font> Font::FromBytes(std::vector<uint8_t> bytes, int outlineWidth, const char* name,
                                      std::string* why) {
    FontLoadStatus status;
    std::string reason;
    std::unique_ptr<FontFile> file = FontFile::Parse(std::move(bytes), &status, &reason);
    if (status == FontLoadStatus::kOk) {
        try {
            if (!reason.empty() && !why) kit::Log("Font Data File Load : %s : %s", name, reason.c_str());
            return std::unique_ptr<Font>(new Font(std::move(file), outlineWidth));
        } catch (const std::bad_alloc&) {
            status = FontLoadStatus::kOutOfMemory;
            reason = "out of memory";
        }
    }
    if (why) {
        *why = reason;
    } else if (status == FontLoadStatus::kDamaged) {
        kit::Log("Font Data File Damaged : %s : %s", name, reason.c_str());
    } else if (status == FontLoadStatus::kOutOfMemory) {
        kit::Log("Font Data File Load : Memory Alloc Error : %s", name);
    }
    // Bytes that are no font data file at all (another kind of file at the
    // path) are not a damaged font: no log line.
    return nullptr;
}

std::vector<TextChar> Font::Decode(std::string_view bytes) const {
    std::vector<TextChar> chars;
    if (bytes.empty()) return chars;
    std::u32string codes = kit::DecodeToCodePoints(bytes, codePage_);
    chars.reserve(codes.size());
    for (char32_t c : codes) {
        // A selector belongs to the character before it; a leading one stands alone.
        if (IsVariationSelector(c) && !chars.empty()) {
            chars.back().hasSelector = true;
            continue;
        }
        chars.push_back(TextChar{static_cast<uint32_t>(c), false});
    }
    return chars;
}

const CachedGlyph* Font::DecodeIntoCache(const GlyphRecord& record) {
    CachedGlyph glyph;
    glyph.code = record.code;
    glyph.offsetX = record.offsetX;
    glyph.offsetY = record.offsetY;
    glyph.advance = record.advance;
    if (!file_->DecodeCoverage(record, &glyph.coverage)) return nullptr;
    if (outlineWidth_ > 0 && glyph.coverage.width > 0) {
        glyph.outline = GrowOutline(glyph.coverage, outlineWidth_);
        glyph.outline.runs = kit::JoinCoverageRuns(glyph.outline.runs);
    }
    glyph.coverage.runs = kit::JoinCoverageRuns(glyph.coverage.runs);
    return cache_.Insert(std::move(glyph));
}

const CachedGlyph* Font::FindGlyph(const TextChar& c) {
    if (c.hasSelector) return nullptr;  // the file format has no glyphs for selected forms
    if (const CachedGlyph* cached = cache_.Find(c.code)) return cached;
    const GlyphRecord* record = file_->Find(c.code);
    return record ? DecodeIntoCache(*record) : nullptr;
}

int Font::LayOut(std::string_view bytes, int x, int y, GlyphSink* sink) {
    const std::vector<TextChar> chars = Decode(bytes);
    if (chars.empty()) return 0;

    // Decode the string's missing glyphs in one batch, before any is drawn,
    // so that a string never evicts its own glyphs unless it has more
    // distinct characters than the cache holds.
    size_t added = 0;
    for (const TextChar& c : chars) {
        if (added >= cache_.capacity()) break;
        if (c.hasSelector || cache_.Find(c.code)) continue;
        const GlyphRecord* record = file_->Find(c.code);
        if (record && DecodeIntoCache(*record)) ++added;
    }

    const int lineTop = y - lineBox_.extraHeight / 2;
    const bool kerning = file_->HasKerning();
    int pen = 0;
    int lineOffset = 0;
    int widest = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        const uint32_t code = chars[i].code;
        const CachedGlyph* glyph = FindGlyph(chars[i]);
        if (sink && glyph && code != kLineFeed && code != kSpace && code != kIdeographicSpace &&
            glyph->coverage.width > 0) {
            const int gx = x + pen + glyph->offsetX;
            const int gy = lineTop + lineOffset + glyph->offsetY;
            if (!glyph->outline.pixels.empty())
                sink->Paint(gx - outlineWidth_, gy - outlineWidth_, glyph->outline, true);
            sink->Paint(gx, gy, glyph->coverage, false);
        }
        if (code == kLineFeed) {
            pen = 0;
            lineOffset += lineBox_.lineHeight;
        } else {
            pen += glyph ? glyph->advance : 0;
        }
        // A pair is made for the plain glyphs: a selected form keeps it off.
        if (kerning && i + 1 < chars.size() && !chars[i].hasSelector && !chars[i + 1].hasSelector)
            pen = KernedPen(pen, file_->KerningAdjust(code, chars[i + 1].code));
        widest = std::max(widest, pen);
    }
    return widest;
}

CoverageMask GrowOutline(const CoverageMask& glyph, int width) {
    CoverageMask out;
    out.width = glyph.width + 2 * width;
    out.height = glyph.height + 2 * width;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
    // Separable would be faster, but a disc needs the 2-D walk; outlines are
    // grown once per glyph and never in the game.
    for (int dy = -width; dy <= width; ++dy) {
        for (int dx = -width; dx <= width; ++dx) {
            if (dx * dx + dy * dy > width * width) continue;
            for (int y = 0; y < glyph.height; ++y) {
                const uint8_t* src = glyph.pixels.data() + static_cast<size_t>(y) * glyph.width;
                uint8_t* dst = out.pixels.data() + static_cast<size_t>(y + width + dy) * out.width + width + dx;
                for (int x = 0; x < glyph.width; ++x) dst[x] = std::max(dst[x], src[x]);
            }
        }
    }
    FindCoverageRuns(&out);
    return out;
}

}  // namespace assets
