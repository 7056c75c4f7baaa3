#include "assets/huffman_block.h"

#include <bit>
#include <cstring>

#include "assets/huffman_tree.h"

namespace assets {
namespace {

// Header bits run from bit 7 of each byte down to bit 0.
class HeaderBits {
public:
    HeaderBits(const uint8_t* bytes, size_t length) : bytes_(bytes), bitLength_(uint64_t(length) * 8) {}
    bool Read(unsigned width, uint64_t* value) {
        if (bitLength_ - position_ < width) return false;
        uint64_t v = 0;
        for (unsigned i = 0; i < width; ++i, ++position_)
            v = v << 1 | ((bytes_[position_ >> 3] >> (7 - (position_ & 7))) & 1);
        *value = v;
        return true;
    }
    size_t BytesUsed() const { return size_t((position_ + 7) / 8); }

private:
    const uint8_t* bytes_;
    uint64_t bitLength_;
    uint64_t position_ = 0;
};

bool ReadSizeField(HeaderBits* bits, uint64_t* size) {
    uint64_t widthLess1;
    return bits->Read(6, &widthLess1) && bits->Read(unsigned(widthLess1) + 1, size);
}

bool ReadFrequencies(HeaderBits* bits, uint16_t (&frequencies)[256]) {
    uint16_t previous = 0;
    for (int i = 0; i < 256; ++i) {
        uint64_t w, sign, value;
        if (!bits->Read(3, &w) || !bits->Read(1, &sign) || !bits->Read(unsigned(2 * (w + 1)), &value))
            return false;
        if (i == 0)
            previous = uint16_t(value);
        else
            previous = sign ? uint16_t(previous - value) : uint16_t(previous + value);
        frequencies[i] = previous;
    }
    return true;
}

constexpr unsigned kTableBits = 12;
constexpr uint64_t kTableMask = (1u << kTableBits) - 1;

// single[v]: the deepest node within kTableBits on the path of the bits v
// (node | code length << 9). multi[v]: the one to three whole symbols those
// bits begin with (bits used | count << 6 | the symbols << 8), or count 0
// with the node to walk on from. The bits used sit lowest so that the shift
// on the decoder's critical path takes the entry as it is.
struct DecodeTables {
    uint16_t single[1u << kTableBits];
    uint32_t multi[1u << kTableBits];
    uint16_t children[kHuffmanNodes - kHuffmanLeaves][2];
};

void BuildTables(const HuffmanTree& tree, DecodeTables* t) {
    uint8_t depth[kHuffmanNodes];
    uint32_t code[kHuffmanNodes];
    depth[kHuffmanRoot] = 0;
    code[kHuffmanRoot] = 0;
    // Parents are always numbered above their children.
    for (int n = kHuffmanRoot - 1; n >= 0; --n) {
        const int p = tree.parent[n];
        depth[n] = uint8_t(depth[p] + 1);
        code[n] = depth[p] < kTableBits ? code[p] | uint32_t(tree.branch[n]) << depth[p] : 0;
    }
    for (int n = 0; n < kHuffmanRoot; ++n) {
        const unsigned length = depth[n];
        const bool leaf = n < kHuffmanLeaves;
        if (leaf && length <= kTableBits) {
            for (uint32_t v = code[n]; v <= kTableMask; v += 1u << length)
                t->single[v] = uint16_t(n | length << 9);
        } else if (!leaf && length == kTableBits) {
            t->single[code[n]] = uint16_t(n | length << 9);
        }
    }
    for (uint32_t v = 0; v <= kTableMask; ++v) {
        const unsigned node = t->single[v] & 511;
        unsigned used = t->single[v] >> 9;
        if (node >= kHuffmanLeaves) {
            t->multi[v] = kTableBits | node << 8;
            continue;
        }
        uint32_t symbols = node;
        unsigned count = 1;
        while (count < 3 && used < kTableBits) {
            // The bits past v's end read as zeros, so a code that fits in what is left is whole.
            const unsigned next = t->single[v >> used] & 511;
            const unsigned length = t->single[v >> used] >> 9;
            if (next >= kHuffmanLeaves || used + length > kTableBits) break;
            symbols |= next << (8 * count);
            used += length;
            ++count;
        }
        t->multi[v] = used | count << 6 | symbols << 8;
    }
    std::memcpy(t->children, tree.children, sizeof t->children);
}

// Data bits run from bit 0 of each byte up to bit 7. Past the source's end
// the buffer fills with zero bytes that are counted, so that using any of
// them is noticed as a code running past the end.

// Tops the buffer up to at least 56 bits from 8 bytes at next, which must be readable.
inline void RefillFromWord(const uint8_t*& next, uint64_t& buffer, unsigned& count) {
    uint64_t word;
    std::memcpy(&word, next, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    buffer |= word << count;
    next += (63 - count) >> 3;
    count |= 56;
}

struct DataBits {
    const uint8_t* next;
    const uint8_t* end;
    uint64_t buffer = 0;
    unsigned count = 0;
    uint64_t padding = 0;  // zero bytes added past the end

    bool UsedPadding() const { return padding * 8 > count; }

    // Leaves at least 56 bits in the buffer; false once padding was used.
    bool Refill() {
        if (end - next >= 8) {
            RefillFromWord(next, buffer, count);
            return true;
        }
        if (UsedPadding()) return false;
        while (count <= 56) {
            uint64_t byte = 0;
            if (next < end)
                byte = *next++;
            else
                ++padding;
            buffer |= byte << count;
            count += 8;
        }
        return true;
    }
    void Consume(unsigned bits) {
        buffer >>= bits;
        count -= bits;
    }
};

// Walks on bit by bit from an inner node to its leaf.
bool WalkToLeaf(const DecodeTables& t, unsigned node, DataBits* bits, uint8_t* out) {
    while (node >= kHuffmanLeaves) {
        if (bits->count == 0 && !bits->Refill()) return false;
        node = t.children[node - kHuffmanLeaves][bits->buffer & 1];
        bits->Consume(1);
    }
    *out = uint8_t(node);
    return true;
}

// Decodes while at least 16 output bytes and 8 source bytes are left: four
// lookups of up to three symbols each per refill of at least 56 bits. The
// bit buffer lives in locals here: the byte stores to the output may alias
// anything, and would otherwise force it back to memory each time. Returns
// where the output got to, or null for a code that runs past the source.
__attribute__((always_inline)) inline uint8_t* DecodeMostInline(const DecodeTables& tables, DataBits* bits,
                                                                uint8_t* out, uint8_t* outEnd) {
    const uint32_t* const multi = tables.multi;
    const uint8_t* next = bits->next;
    uint64_t buffer = bits->buffer;
    unsigned count = bits->count;
    while (outEnd - out >= 16 && bits->end - next >= 8) {
        RefillFromWord(next, buffer, count);
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i) {
            const uint32_t entry = multi[buffer & kTableMask];
            buffer >>= (entry & 63);
            count -= entry & 63;
            if (__builtin_expect((entry & 0xC0) == 0, 0)) {
                bits->next = next;
                bits->buffer = buffer;
                bits->count = count;
                if (!WalkToLeaf(tables, entry >> 8, bits, out)) return nullptr;
                next = bits->next;
                buffer = bits->buffer;
                count = bits->count;
                ++out;
                break;
            }
            uint32_t symbols = entry >> 8;
            if constexpr (std::endian::native == std::endian::big) symbols = __builtin_bswap32(symbols);
            std::memcpy(out, &symbols, 4);
            out += (entry >> 6) & 3;
        }
    }
    bits->next = next;
    bits->buffer = buffer;
    bits->count = count;
    return out;
}

#if defined(__x86_64__)
// The lookups wait on one another through the shift by each entry's bit
// count; BMI2's shift takes a cycle where the plain one takes two.
__attribute__((target("bmi2"), flatten)) uint8_t* DecodeMostBmi2(const DecodeTables& tables, DataBits* bits,
                                                                 uint8_t* out, uint8_t* outEnd) {
    return DecodeMostInline(tables, bits, out, outEnd);
}
#endif

uint8_t* DecodeMost(const DecodeTables& tables, DataBits* bits, uint8_t* out, uint8_t* outEnd) {
#if defined(__x86_64__)
    static const bool haveBmi2 = (__builtin_cpu_init(), __builtin_cpu_supports("bmi2"));
    if (haveBmi2) return DecodeMostBmi2(tables, bits, out, outEnd);
#endif
    return DecodeMostInline(tables, bits, out, outEnd);
}

struct HuffmanHeader {
    uint64_t unpackedSize;
    uint16_t frequencies[256];
    size_t dataStart;
};

BlockStatus ReadHeader(const uint8_t* source, size_t sourceLength, bool sizeOnly, HuffmanHeader* h) {
    HeaderBits bits(source, sourceLength);
    if (!ReadSizeField(&bits, &h->unpackedSize)) return BlockStatus::kTruncatedHeader;
    if (sizeOnly) return BlockStatus::kOk;
    uint64_t packedSize;
    if (!ReadSizeField(&bits, &packedSize) || !ReadFrequencies(&bits, h->frequencies))
        return BlockStatus::kTruncatedHeader;
    h->dataStart = bits.BytesUsed();
    return BlockStatus::kOk;
}

}  // namespace

BlockResult DecodeHuffmanBlock(const uint8_t* source, size_t sourceLength, uint8_t* destination,
                               size_t capacity) {
    if (!source) return {BlockStatus::kTruncatedHeader};
    HuffmanHeader header;
    const BlockStatus status = ReadHeader(source, sourceLength, destination == nullptr, &header);
    if (status != BlockStatus::kOk) return {status};
    if (!destination) return {BlockStatus::kOk, header.unpackedSize};
    if (capacity < header.unpackedSize) return {BlockStatus::kOutputTooSmall};

    HuffmanTree tree;
    BuildHuffmanTree(header.frequencies, &tree);
    DecodeTables tables;
    BuildTables(tree, &tables);

    DataBits bits{source + header.dataStart, source + sourceLength};
    uint8_t* out = destination;
    uint8_t* const outEnd = destination + header.unpackedSize;
    const BlockResult truncated{BlockStatus::kTruncatedBody};

    out = DecodeMost(tables, &bits, out, outEnd);
    if (!out) return truncated;
    while (out < outEnd) {
        if (bits.count < kTableBits && !bits.Refill()) return truncated;
        const uint16_t entry = tables.single[bits.buffer & kTableMask];
        bits.Consume(entry >> 9);
        if (!WalkToLeaf(tables, entry & 511, &bits, out)) return truncated;
        ++out;
    }
    if (bits.UsedPadding()) return truncated;
    return {BlockStatus::kOk, header.unpackedSize};
}

}  // namespace assets
