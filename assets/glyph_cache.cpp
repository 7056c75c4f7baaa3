/*
 * Stores decoded glyphs under a cell limit and a byte limit, dropping them in order of insertion.
 */
#include "assets/glyph_cache.h"

namespace assets {

void GlyphCache::DropOldest() {
    CachedGlyph& oldest = cells_.front();
    byCode_.erase(oldest.code);
    bytes_ -= BytesOf(oldest);
    cells_.pop_front();
}

CachedGlyph* GlyphCache::Insert(CachedGlyph glyph) {
    const size_t size = BytesOf(glyph);
    while (!cells_.empty() && (cells_.size() >= maxCells_ || bytes_ + size > maxBytes_)) DropOldest();
    // A glyph larger than maxBytes_ is still stored, in a cache emptied for it.
    cells_.push_back(std::move(glyph));
    CachedGlyph* cell = &cells_.back();
    byCode_[cell->code] = cell;
    bytes_ += size;
    ++decodeCount_;
    return cell;
}

}  // namespace assets
