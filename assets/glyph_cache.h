// Decoded glyphs of one font, kept as coverage masks (the software
// renderer's textures) so that text drawn every frame decodes nothing after
// its first frame. When full, the glyph cached longest ago makes room first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>

#include "assets/font_file.h"

namespace assets {

struct CachedGlyph {
    uint32_t code = 0;
    int offsetX = 0;
    int offsetY = 0;
    int advance = 0;
    CoverageMask coverage;
    CoverageMask outline;  // empty unless the font has an outline
};

class GlyphCache final {
public:
    static constexpr size_t kDefaultCells = 2024;
    static constexpr size_t kDefaultBytes = 32u << 20;

    explicit GlyphCache(size_t maxCells = kDefaultCells, size_t maxBytes = kDefaultBytes)
        : maxCells_(maxCells < 1 ? 1 : maxCells), maxBytes_(maxBytes) {}

    CachedGlyph* Find(uint32_t code) {
        auto it = byCode_.find(code);
        return it == byCode_.end() ? nullptr : it->second;
    }
    // Stores a decoded glyph (its code not cached yet), first dropping the
    // oldest glyphs while the cell count or the byte budget would be exceeded.
    // The returned cell stays valid until a later Insert.
    CachedGlyph* Insert(CachedGlyph glyph);

    size_t size() const { return cells_.size(); }
    size_t capacity() const { return maxCells_; }
    size_t bytes() const { return bytes_; }
    // Glyph images decoded since the cache was made (for tests and benchmarks).
    uint64_t decodeCount() const { return decodeCount_; }

private:
    static size_t BytesOf(const CoverageMask& m) { return m.pixels.size() + m.runs.size() * sizeof(kit::CoverageRun); }
    static size_t BytesOf(const CachedGlyph& g) { return BytesOf(g.coverage) + BytesOf(g.outline); }
    void DropOldest();

    size_t maxCells_;
    size_t maxBytes_;
    size_t bytes_ = 0;
    uint64_t decodeCount_ = 0;
    std::deque<CachedGlyph> cells_;  // oldest first; deque keeps pointers stable at both ends
    std::unordered_map<uint32_t, CachedGlyph*> byCode_;
};

}  // namespace assets
