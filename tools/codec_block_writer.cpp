#include "tools/codec_block_writer.h"

#include <algorithm>

#include "assets/byte_order.h"
#include "assets/codec_block.h"

namespace tools {
namespace {

constexpr uint32_t kNoPosition = UINT32_MAX;

// A match that saves fewer bytes than this is written as literals: the reader
// takes longer over a token than over a few more bytes of a literal run.
// Raising it from 3 to 4 decoded text and binaries about a tenth faster for
// blocks about 4% bigger (still smaller than LZ4's).
constexpr int kMinGain = 4;

// Where matches are rare (already compressed bytes), each one stops the
// reader in the middle of a long literal run for a gain of a few bytes: there
// a match must save at least kSparseMinGain. A stretch is sparse when matches
// covered fewer than kSparseCover of the previous kSparseSpan input bytes;
// the long matches that compressible bytes soon offer end it again.
constexpr size_t kSparseSpan = 4096;
constexpr size_t kSparseCover = 256;
constexpr int kSparseMinGain = 16;

// Up to 2^16 chains; fewer for small inputs, which then need no big table.
int HashBitsFor(size_t size) {
    int bits = 8;
    while (bits < 16 && (size_t(1) << bits) < size) ++bits;
    return bits;
}

uint32_t HashAt(const uint8_t* p, int bits) {
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return (v * 2654435761u) >> (32 - bits);
}

int DistanceWidth(uint32_t distance) {
    const uint32_t stored = distance - 1;
    return stored <= 0xFF ? 1 : stored <= 0xFFFF ? 2 : 3;
}

int MatchCost(uint32_t length, uint32_t distance) {
    return 2 + (length - assets::kCodecMinMatch >= 32 ? 1 : 0) + DistanceWidth(distance);
}

struct Match {
    uint32_t length = 0;
    uint32_t distance = 0;
};

class MatchFinder {
public:
    MatchFinder(const uint8_t* data, size_t size, const CodecEncodeOptions& options)
        : data_(data),
          size_(size),
          options_(options),
          hashBits_(HashBitsFor(size)),
          head_(size_t(1) << hashBits_, kNoPosition),
          previous_(size) {}

    // Adds every position before `to` to the chains.
    void InsertUpTo(size_t to) {
        for (; inserted_ < to && inserted_ + assets::kCodecMinMatch <= size_; ++inserted_) {
            const uint32_t h = HashAt(data_ + inserted_, hashBits_);
            previous_[inserted_] = head_[h];
            head_[h] = uint32_t(inserted_);
        }
    }

    // The match at pos that saves the most bytes over literals.
    Match Best(size_t pos) {
        Match best;
        if (pos + assets::kCodecMinMatch > size_) return best;
        InsertUpTo(pos);
        const size_t limit = std::min<size_t>(assets::kCodecMaxMatch, size_ - pos);
        int bestGain = kMinGain - 1;
        uint32_t candidate = head_[HashAt(data_ + pos, hashBits_)];
        for (int tries = 0; candidate != kNoPosition && tries < options_.chainLimit; ++tries) {
            const uint32_t distance = uint32_t(pos - candidate);
            if (distance > options_.maxDistance) break;
            if (data_[candidate + best.length] == data_[pos + best.length] || best.length == 0) {
                size_t length = 0;
                while (length < limit && data_[candidate + length] == data_[pos + length]) ++length;
                if (length >= assets::kCodecMinMatch) {
                    const int gain = int(length) - MatchCost(uint32_t(length), distance);
                    if (gain > bestGain) {
                        bestGain = gain;
                        best = {uint32_t(length), distance};
                        if (length == limit) break;
                    }
                }
            }
            candidate = previous_[candidate];
        }
        return best;
    }

private:
    const uint8_t* data_;
    size_t size_;
    CodecEncodeOptions options_;
    int hashBits_;
    std::vector<uint32_t> head_;
    std::vector<uint32_t> previous_;
    size_t inserted_ = 0;
};

int Gain(const Match& m) { return m.length == 0 ? 0 : int(m.length) - MatchCost(m.length, m.distance); }

// How many input bytes matches covered lately, span by span.
class MatchCover {
public:
    // Drops a match too small for the stretch at pos.
    Match Filter(const Match& m, size_t pos) {
        if (pos >= spanStart_ + kSparseSpan) {
            previous_ = current_;
            current_ = 0;
            spanStart_ = pos;
        }
        return previous_ < kSparseCover && Gain(m) < kSparseMinGain ? Match{} : m;
    }
    void Add(uint32_t length) { current_ += length; }

private:
    size_t spanStart_ = 0;
    size_t current_ = 0;
    size_t previous_ = kSparseSpan;
};

}  // namespace

void AppendCodecMatch(std::vector<uint8_t>* out, uint8_t escape, uint32_t length, uint32_t distance, int width) {
    const uint32_t extra = length - assets::kCodecMinMatch;
    uint32_t c = (extra & 31) << 3 | uint32_t(width - 1);
    if (extra >= 32) c |= 4;
    out->push_back(escape);
    out->push_back(uint8_t(c < escape ? c : c + 1));
    if (extra >= 32) out->push_back(uint8_t(extra >> 5));
    const uint32_t stored = distance - 1;
    for (int i = 0; i < width; ++i) out->push_back(uint8_t(stored >> (8 * i)));
}

std::vector<uint8_t> EncodeCodecBlock(const uint8_t* data, size_t size, const CodecEncodeOptions& options) {
    size_t counts[256] = {};
    for (size_t i = 0; i < size; ++i) ++counts[data[i]];
    const uint8_t escape = uint8_t(std::min_element(counts, counts + 256) - counts);

    std::vector<uint8_t> out(assets::kCodecHeaderSize);
    out.reserve(size / 2 + 64);
    MatchFinder finder(data, size, options);
    MatchCover cover;
    size_t pos = 0;
    Match match = cover.Filter(finder.Best(0), 0);
    while (pos < size) {
        if (match.length == 0) {
            out.push_back(data[pos]);
            if (data[pos] == escape) out.push_back(escape);
            ++pos;
            match = cover.Filter(finder.Best(pos), pos);
            continue;
        }
        // One step of lazy matching: a better match one byte on wins over this one.
        const Match next = cover.Filter(finder.Best(pos + 1), pos + 1);
        const int literalCost = data[pos] == escape ? 2 : 1;
        if (Gain(next) > Gain(match) + literalCost) {
            out.push_back(data[pos]);
            if (data[pos] == escape) out.push_back(escape);
            ++pos;
            match = next;
            continue;
        }
        AppendCodecMatch(&out, escape, match.length, match.distance, DistanceWidth(match.distance));
        cover.Add(match.length);
        pos += match.length;
        match = cover.Filter(finder.Best(pos), pos);
    }
    assets::WriteLe32(out.data(), uint32_t(size));
    assets::WriteLe32(out.data() + 4, uint32_t(out.size()));
    out[8] = escape;
    return out;
}

}  // namespace tools
