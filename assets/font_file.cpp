/*
 * Turns the raw bytes of a font data file into a queryable font, refusing the whole file or
 * dropping single glyphs when sizes and offsets do not add up. Parse runs Load, which checks the
 * header, expands the info block into info_ in one common layout, and builds the code index and
 * the kerning runs from it. Lookups then read those tables without further bounds checks, so they
 * depend on Load having succeeded. Glyph images stay in file_ until asked for. DecodeCoverage
 * unpacks them through the shared scratch_ and withdraws a glyph whose image fails to decode.
 */
#include "assets/font_file.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "assets/codec_block.h"
#include "kit/text/text_codec.h"

namespace assets {

using namespace fontfile;

namespace {

// Limits on sizes read from the file, checked before anything is allocated.
// The largest real font of the game needs a few hundred kilobytes of each.
constexpr uint64_t kMaxInfoBlockBytes = 256u << 20;
// Bounds the header's largest glyph image size, which in turn bounds each compressed glyph, so the
// scratch buffer cannot grow past 64 MiB.
constexpr uint64_t kMaxScratchBytes = 64u << 20;
// A codec block cannot expand by more than this factor (a 3-byte match
// token yields at most 8,195 bytes), so a larger claim is a lie.
constexpr uint64_t kMaxExpansion = 2732;
constexpr int kUtf16CodePage = 1200;

// The parameters widen every number to unsigned long long, so a format may hold only %llu, at most
// two of them. A format with one simply ignores b. Text past 159 characters is cut off.
std::string Printf(const char* format, unsigned long long a, unsigned long long b = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Reads one table entry without judging it; p must have a full entry behind it, and CheckGlyph
// decides whether the values can be used.
GlyphRecord ReadGlyph(const uint8_t* p) {
    GlyphRecord g;
    g.code = ReadLe32(p + kGlyphCodeAt);
    g.compressed = p[kGlyphCompressedAt] != 0;
    // The 16 bits are read unsigned and then taken as signed, so 0xFFFE becomes -2; offsets and
    // advance may be negative, width and height may not.
    g.offsetX = static_cast<int16_t>(ReadLe16(p + kGlyphOffsetXAt));
    g.offsetY = static_cast<int16_t>(ReadLe16(p + kGlyphOffsetYAt));
    g.advance = static_cast<int16_t>(ReadLe16(p + kGlyphAdvanceAt));
    g.width = ReadLe16(p + kGlyphWidthAt);
    g.height = ReadLe16(p + kGlyphHeightAt);
    g.imageOffset = ReadLe32(p + kGlyphImageOffsetAt);
    g.pitch = ReadLe32(p + kGlyphPitchAt);
    return g;
}

}  // namespace

std::unique_ptr<FontFile> FontFile::Parse(std::vector<uint8_t> bytes, FontLoadStatus* status, std::string* why) {
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<FontFile> font(new FontFile);
    try {
        // Load has already set status and reason when it returns false; the half-filled font is
        // destroyed with the pointer.
        if (!font->Load(std::move(bytes), status, why)) return nullptr;
    } catch (const std::bad_alloc&) {
        *status = FontLoadStatus::kOutOfMemory;
        *why = "out of memory";
        return nullptr;
    }
    *status = FontLoadStatus::kOk;
    return font;
}

bool FontFile::Load(std::vector<uint8_t> bytes, FontLoadStatus* status, std::string* why) {
    file_ = std::move(bytes);
    const uint64_t fileSize = file_.size();
    // The size test comes first, so memcmp never reads past a file shorter than the magic.
    if (fileSize < 4 || std::memcmp(file_.data(), kMagic, 4) != 0) {
        *status = FontLoadStatus::kNotAFontFile;
        *why = "not a font data file";
        return false;
    }
    *status = FontLoadStatus::kDamaged;
    // From here on a plain failure return reports kDamaged; only the unknown version below sets
    // another status.
    if (fileSize < kHeaderSize) {
        *why = "file ends inside the header";
        return false;
    }
    version_ = ReadLe16(&file_[kVersionAt]);
    if (version_ > kLatestVersion) {
        *status = FontLoadStatus::kNotAFontFile;
        *why = Printf("version %llu is not known", version_);
        return false;
    }
    imageDataOffset_ = ReadLe32(&file_[kImageDataOffsetAt]);
    maxGlyphImageBytes_ = ReadLe32(&file_[kMaxGlyphImageBytesAt]);
    glyphCount_ = ReadLe32(&file_[kGlyphCountAt]);
    wideGlyphCount_ = ReadLe32(&file_[kWideGlyphCountAt]);
    if (imageDataOffset_ > fileSize) {
        *why = Printf("glyph image area at %llu lies beyond the file's end (%llu bytes)", imageDataOffset_, fileSize);
        return false;
    }
    if (maxGlyphImageBytes_ > kMaxScratchBytes) {
        *why = Printf("glyph image size %llu is beyond any real glyph", maxGlyphImageBytes_);
        return false;
    }

    // The info block: size it, check it can hold what the header announces,
    // and expand it behind a copy of the header.
    const uint8_t* block = file_.data() + kHeaderSize;
    const size_t blockRoom = fileSize - kHeaderSize;
    // With no output buffer the call only reports the expanded size. The room passed is everything
    // after the header, image area included.
    BlockResult query = DecodeCodecBlock(block, blockRoom, nullptr, 0);
    if (!query.ok()) {
        *why = std::string("info block: ") + DescribeBlockStatus(query.status);
        return false;
    }
    const uint64_t expanded = query.size;
    const uint64_t shift = version_ == 0 ? kVersion0Shift : 0;
    const uint64_t fixedPart = kGlyphTableAt - kHeaderSize - shift;  // 388, or 344 in version 0
    // The claimed size is tested before info_ is allocated, against a fixed ceiling and against
    // what the input could yield: 100 bytes of room allow at most 273,200.
    if (expanded > kMaxInfoBlockBytes || expanded > blockRoom * kMaxExpansion) {
        *why = Printf("info block claims %llu bytes, more than the file can hold", expanded);
        return false;
    }
    if (expanded < fixedPart) {
        *why = Printf("info block of %llu bytes is shorter than its fixed part (%llu)", expanded, fixedPart);
        return false;
    }
    // Keeps the glyph table inside info_. In version 1 an expanded size of 452 leaves 452 - 388 =
    // 64 bytes, room for two entries, so a header announcing three is refused.
    if (glyphCount_ > (expanded - fixedPart) / kGlyphEntrySize) {
        *why = Printf("info block holds fewer than the %llu glyph entries the header announces", glyphCount_);
        return false;
    }
    // Sized for the version 1 layout. In version 0 the block is first decoded right behind the
    // header, which leaves 44 spare bytes at the end for the shift below.
    info_.assign(kHeaderSize + shift + expanded, 0);
    std::memcpy(info_.data(), file_.data(), kHeaderSize);
    BlockResult decoded = DecodeCodecBlock(block, blockRoom, info_.data() + kHeaderSize, expanded);
    if (!decoded.ok()) {
        *why = std::string("info block: ") + DescribeBlockStatus(decoded.status);
        return false;
    }
    if (version_ == 0) {
        // Version 0 has a 20-byte metrics block; open the gap of the longer one.
        uint8_t* gapAt = info_.data() + kMetricsAt + kVersion0MetricsSize;
        // Source and target overlap, hence memmove. Everything from offset 300 moves to 344, and
        // the length leaves out the 44 spare bytes so that the move ends exactly at the end of
        // info_.
        std::memmove(gapAt + kVersion0Shift, gapAt,
                     info_.size() - (kMetricsAt + kVersion0MetricsSize) - kVersion0Shift);
        // The moved bytes left their old values here. Zeroing them makes the kerning pair count,
        // at offset 20 of the metrics, read as 0, so a version 0 font has no kerning.
        std::memset(gapAt, 0, kVersion0Shift);
    }

    const uint8_t* m = info_.data() + kMetricsAt;
    metrics_.thickness = ReadLe16(m + kThicknessAt);
    metrics_.size = ReadLe16(m + kSizeAt);
    metrics_.cellHeight = ReadLe16(m + kCellHeightAt);
    metrics_.extraHeight = ReadLe16(m + kExtraHeightAt);
    metrics_.italic = m[kItalicAt];
    metrics_.maxGlyphWidth = ReadLe16(m + kMaxGlyphWidthAt);
    metrics_.charSet = ReadLe16(m + kCharSetAt);
    metrics_.codePage = ReadLe16(m + kCodePageAt);
    metrics_.ascent = ReadLe16(m + kAscentAt);
    metrics_.kerningPairCount = ReadLe32(m + kKerningPairCountAt);
    // Checked before the cast, so the switch in DecodeCoverage only meets formats it has a case
    // for.
    const uint8_t format = info_[kImageFormatAt];
    if (format > static_cast<uint8_t>(ImageFormat::EightBit)) {
        *why = Printf("image format %llu is not known", format);
        return false;
    }
    imageFormat_ = static_cast<ImageFormat>(format);
    const uint64_t kerningAt = kGlyphTableAt + uint64_t{kGlyphEntrySize} * glyphCount_;
    // The subtraction cannot wrap, because the glyph count check above already put kerningAt at or
    // before the end of info_.
    if (metrics_.kerningPairCount > (info_.size() - kerningAt) / kKerningPairSize) {
        *why = Printf("info block holds fewer than the %llu kerning pairs it announces", metrics_.kerningPairCount);
        return false;
    }

    // The index: later entries with the same code replace earlier ones; codes
    // above 0xFFFF go to the wide list, as many as the header announces.
    glyphs_.resize(glyphCount_);
    badGlyphs_.assign(glyphCount_, 0);
    index_.assign(0x10000, -1);
    wideGlyphs_.clear();
    uint32_t extraWide = 0;
    for (uint32_t i = 0; i < glyphCount_; ++i) {
        GlyphRecord& g = glyphs_[i];
        g = ReadGlyph(info_.data() + kGlyphTableAt + uint64_t{kGlyphEntrySize} * i);
        // A bad entry is skipped before it touches the index, so it does not displace an earlier
        // good entry with the same code.
        if (!CheckGlyph(g)) {
            badGlyphs_[i] = 1;
            ++badGlyphCount_;
            continue;
        }
        if (g.code <= 0xFFFF) {
            index_[g.code] = static_cast<int32_t>(i);
        } else if (wideGlyphs_.size() < wideGlyphCount_) {
            wideGlyphs_.push_back(static_cast<int32_t>(i));
        } else {
            badGlyphs_[i] = 1;
            ++extraWide;
        }
    }
    badGlyphCount_ += extraWide;

    for (uint32_t i = 0; i < metrics_.kerningPairCount; ++i) {
        uint32_t first = ReadLe32(info_.data() + kerningAt + uint64_t{kKerningPairSize} * i + kPairFirstAt);
        // Pairs whose first codes are A A B A give A the run {0, 2} and B the run {2, 1}. At the
        // last pair A's run ends at 2, not 3, so it is not extended.
        auto [it, inserted] = kerningRuns_.try_emplace(first, KerningRun{i, 1});
        // Only the first run of a code counts; a later run is never searched.
        if (!inserted && it->second.start + it->second.count == i) ++it->second.count;
    }
    // The reason is also filled in when loading succeeds, so a non-empty text alone does not mean
    // failure.
    if (badGlyphCount_ > 0) {
        *why = Printf("%llu glyph entries left out (%llu of them codes beyond 0xFFFF past the announced count)",
                      badGlyphCount_, extraWide);
    }
    return true;
}

// A glyph record is usable when its image lies inside the file and fits the
// declared row length and scratch size.
bool FontFile::CheckGlyph(const GlyphRecord& g) const {
    if (g.width == 0 || g.height == 0) return true;  // nothing is ever read for it
    const uint64_t imageBytes = uint64_t{g.height} * g.pitch;
    // Guarantees that a row holds all its pixels: five 4-bit pixels need (20 + 7) / 8 = 3 bytes.
    if (g.pitch < MinPitch(imageFormat_, g.width)) return false;
    const uint64_t at = uint64_t{imageDataOffset_} + g.imageOffset;
    // Must come before the subtractions below, which would wrap for an offset past the end.
    if (at > file_.size()) return false;
    if (!g.compressed) return imageBytes <= file_.size() - at;
    if (imageBytes > maxGlyphImageBytes_) return false;
    // Only the announced size is compared here, without expanding the image. Damage that shows up
    // during expansion is found later, by ImageRows.
    BlockResult query = DecodeCodecBlock(file_.data() + at, file_.size() - at, nullptr, 0);
    return query.ok() && query.size == imageBytes;
}

// The table position comes from the address, so glyph must be the element of glyphs_ itself, as
// Find returns it, and not a copy.
void FontFile::MarkBad(const GlyphRecord& glyph) {
    size_t i = static_cast<size_t>(&glyph - glyphs_.data());
    // A second call for the same glyph stops here, which keeps badGlyphCount_ from counting it
    // twice.
    if (i >= glyphs_.size() || badGlyphs_[i]) return;
    badGlyphs_[i] = 1;
    ++badGlyphCount_;
    // The slot is cleared only if it still points to this entry, since another entry with the same
    // code may own it.
    if (glyph.code <= 0xFFFF && index_[glyph.code] == static_cast<int32_t>(i)) index_[glyph.code] = -1;
    std::erase(wideGlyphs_, static_cast<int32_t>(i));
}

// The name ends at the first zero unit or after 128 units, so it needs no terminator when it fills
// the field.
std::string FontFile::faceName() const {
    size_t units = 0;
    while (units < kFaceNameUnits && ReadLe16(info_.data() + kFaceNameAt + 2 * units) != 0) ++units;
    const char* name = reinterpret_cast<const char*>(info_.data() + kFaceNameAt);
    return kit::DecodeToUtf8(std::string_view(name, 2 * units), kUtf16CodePage);
}

// Codes up to 0xFFFF take one table access, higher ones a linear search. The pointer stays valid
// for the font's life, as glyphs_ is not resized after loading.
const GlyphRecord* FontFile::Find(uint32_t code) const {
    if (code <= 0xFFFF) {
        int32_t i = index_[code];
        return i < 0 ? nullptr : &glyphs_[i];
    }
    for (int32_t i : wideGlyphs_)
        if (glyphs_[i].code == code) return &glyphs_[i];
    return nullptr;
}

int FontFile::KerningAdjust(uint32_t first, uint32_t second) const {
    auto it = kerningRuns_.find(first);
    if (it == kerningRuns_.end()) return 0;
    const uint64_t kerningAt = kGlyphTableAt + uint64_t{kGlyphEntrySize} * glyphCount_;
    for (uint32_t i = it->second.start; i < it->second.start + it->second.count; ++i) {
        const uint8_t* p = info_.data() + kerningAt + uint64_t{kKerningPairSize} * i;
        // Within the run the first matching pair wins. The adjustment is signed: 0xFFFFFFFE gives
        // -2.
        if (ReadLe32(p + kPairSecondAt) == second) return static_cast<int32_t>(ReadLe32(p + kPairAdjustAt));
    }
    return 0;
}

// Does no bounds checks on the offset, so the glyph must be non-empty and have passed CheckGlyph.
// The result points into file_ or *scratch, and in the second case lasts only until that buffer is
// used again.
const uint8_t* FontFile::ImageRows(const GlyphRecord& glyph, std::vector<uint8_t>* scratch) const {
    const size_t at = size_t{imageDataOffset_} + glyph.imageOffset;
    if (!glyph.compressed) return file_.data() + at;
    const size_t imageBytes = size_t{glyph.height} * glyph.pitch;
    // The buffer only grows, so repeated decodes reuse its memory.
    if (scratch->size() < imageBytes) scratch->resize(imageBytes);
    BlockResult r = DecodeCodecBlock(file_.data() + at, file_.size() - at, scratch->data(), imageBytes);
    return r.ok() && r.size == imageBytes ? scratch->data() : nullptr;
}

bool FontFile::ReadImageRows(const GlyphRecord& glyph, std::vector<uint8_t>* rows) const {
    // An empty glyph's record is never checked against the file: nothing of it is read.
    if (glyph.width == 0 || glyph.height == 0) {
        rows->clear();
        return true;
    }
    const size_t imageBytes = size_t{glyph.height} * glyph.pitch;
    // A local buffer keeps this method const and leaves scratch_ alone; a failure here does not
    // mark the glyph bad either.
    std::vector<uint8_t> scratch;
    const uint8_t* from = ImageRows(glyph, &scratch);
    if (!from) return false;
    rows->assign(from, from + imageBytes);
    return true;
}

std::vector<const GlyphRecord*> FontFile::UsableGlyphs() const {
    std::vector<const GlyphRecord*> usable;
    // Comparing addresses drops entries that were left out as well as those another entry with the
    // same code stands in for.
    for (const GlyphRecord& g : glyphs_)
        if (Find(g.code) == &g) usable.push_back(&g);
    return usable;
}

// Returns the whole table, including pairs in later runs that KerningAdjust does not search.
std::vector<FontFile::KerningPair> FontFile::KerningPairs() const {
    std::vector<KerningPair> pairs(metrics_.kerningPairCount);
    const uint64_t kerningAt = kGlyphTableAt + uint64_t{kGlyphEntrySize} * glyphCount_;
    for (uint32_t i = 0; i < metrics_.kerningPairCount; ++i) {
        const uint8_t* p = info_.data() + kerningAt + uint64_t{kKerningPairSize} * i;
        pairs[i] = {ReadLe32(p + kPairFirstAt), ReadLe32(p + kPairSecondAt), static_cast<int32_t>(ReadLe32(p + kPairAdjustAt))};
    }
    return pairs;
}

bool FontFile::DecodeCoverage(const GlyphRecord& glyph, CoverageMask* mask) {
    mask->width = std::min<int>(glyph.width, kMaxMaskSide);
    mask->height = std::min<int>(glyph.height, kMaxMaskSide);
    if (mask->width == 0 || mask->height == 0) {
        mask->width = mask->height = 0;
        mask->pixels.clear();
        mask->runs.clear();
        return true;
    }
    // The whole image is unpacked even when the mask is clipped; the clip only limits which pixels
    // are copied out.
    const uint8_t* rows = ImageRows(glyph, &scratch_);
    if (!rows) {
        MarkBad(glyph);
        return false;
    }
    mask->pixels.resize(static_cast<size_t>(mask->width) * mask->height);
    uint8_t* out = mask->pixels.data();
    for (int y = 0; y < mask->height; ++y) {
        // Rows are pitch bytes apart, which may be more than the pixels need, while the mask is
        // packed without padding.
        const uint8_t* row = rows + static_cast<size_t>(y) * glyph.pitch;
        switch (imageFormat_) {
            case ImageFormat::OneBit:
                // The highest bit is the leftmost pixel: x = 10 reads byte 1 shifted right by 7 -
                // 2 = 5.
                for (int x = 0; x < mask->width; ++x) *out++ = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
                break;
            case ImageFormat::FourBit:
                // Even pixels sit in the high half of the byte, odd ones in the low half.
                // Multiplying by 17 spreads 0..15 over the full range: 7 becomes 119 and 15
                // becomes 255.
                for (int x = 0; x < mask->width; ++x)
                    *out++ = static_cast<uint8_t>(((row[x >> 1] >> (x & 1 ? 0 : 4)) & 15) * 17);
                break;
            case ImageFormat::EightBit:
                std::memcpy(out, row, mask->width);
                out += mask->width;
                break;
        }
    }
    // Has to follow the loop, since the runs are worked out from the finished pixels.
    FindCoverageRuns(mask);
    return true;
}

// Replaces the old runs entirely, so it must be called again whenever the pixels or the size
// change.
void FindCoverageRuns(CoverageMask* mask) {
    mask->runs = kit::FindCoverageRuns(mask->pixels.data(), mask->width, mask->height);
}

}  // namespace assets
