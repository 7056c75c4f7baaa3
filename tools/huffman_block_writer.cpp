/*
 * Turns a byte buffer into a block that carries its own frequency table, so the codes can be
 * rebuilt from the header alone. One entry point counts the bytes, fits the counts into 16 bits
 * and hands over to the other, which builds the tree, reads a code for each byte value off it, and
 * works out the full block size before writing, since the header states it. Header and data are
 * each padded to a whole byte, as they fill their bytes from opposite ends.
 */
#include "tools/huffman_block_writer.h"

#include <algorithm>

#include "assets/huffman_tree.h"

namespace tools {
namespace {

// Header bits: from bit 7 of each byte down, fields most significant bit first.
class HeaderWriter {
public:
    void Put(uint64_t value, unsigned width) {
        for (unsigned i = width; i-- > 0;) {
            if (bitCount_ % 8 == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() |= uint8_t(0x80 >> (bitCount_ % 8));
            ++bitCount_;
        }
    }
    std::vector<uint8_t>& bytes() { return bytes_; }
    uint64_t bitCount() const { return bitCount_; }

private:
    std::vector<uint8_t> bytes_;
    uint64_t bitCount_ = 0;
};

// Zero still takes one bit, so a width minus 1 is 0 to 63 and fits the 6-bit width fields.
unsigned BitWidth(uint64_t value) {
    unsigned width = 1;
    while (width < 64 && (value >> width) != 0) ++width;
    return width;
}

// Entry: 3 bits w, a sign bit, then the magnitude in 2 * (w + 1) bits.
void PutFrequency(HeaderWriter* header, uint16_t magnitude, bool subtract) {
    // Picks the smallest w that fits: magnitude 5 gets w = 1, a 4-bit field, and w = 7 gives 16
    // bits, enough for every magnitude.
    unsigned w = 0;
    while (w < 7 && (magnitude >> (2 * (w + 1))) != 0) ++w;
    header->Put(w, 3);
    header->Put(subtract ? 1 : 0, 1);
    header->Put(magnitude, 2 * (w + 1));
}

void PutFrequencyTable(HeaderWriter* header, const uint16_t (&frequencies)[256]) {
    PutFrequency(header, frequencies[0], false);
    for (int i = 1; i < 256; ++i) {
        // Both differences wrap at 16 bits and the smaller is written, so a step from 65535 to 0
        // is stored as plus 1.
        const uint16_t up = uint16_t(frequencies[i] - frequencies[i - 1]);
        const uint16_t down = uint16_t(frequencies[i - 1] - frequencies[i]);
        if (up <= down)
            PutFrequency(header, up, false);
        else
            PutFrequency(header, down, true);
    }
}

// A byte's code, root side first, bit i of the code in bit i % 64 of word i / 64.
struct Code {
    unsigned length = 0;
    // A binary tree with 256 leaves is at most 255 levels deep, so four words hold the longest
    // code.
    uint64_t words[4] = {};
};

void MakeCodes(const assets::HuffmanTree& tree, Code (&codes)[256]) {
    for (int leaf = 0; leaf < 256; ++leaf) {
        unsigned length = 0;
        // Parent links run from leaf to root, so the length is counted first and the second walk
        // fills the code from its last bit back.
        for (int n = leaf; n != assets::kHuffmanRoot; n = tree.parent[n]) ++length;
        Code& code = codes[leaf];
        code.length = length;
        unsigned depth = length;
        for (int n = leaf; n != assets::kHuffmanRoot; n = tree.parent[n]) {
            --depth;
            if (tree.branch[n]) code.words[depth / 64] |= uint64_t(1) << (depth % 64);
        }
    }
}

}  // namespace

std::vector<uint8_t> EncodeHuffmanBlockWithFrequencies(const uint8_t* data, size_t size,
                                                       const uint16_t (&frequencies)[256]) {
    assets::HuffmanTree tree;
    assets::BuildHuffmanTree(frequencies, &tree);
    Code codes[256];
    MakeCodes(tree, codes);

    uint64_t dataBits = 0;
    for (size_t i = 0; i < size; ++i) dataBits += codes[data[i]].length;

    // The packed-size field holds the whole block's size, which depends on the
    // field's own width: take the narrowest width that holds the result.
    HeaderWriter table;
    // Used only for its bit count; the header needs the table written afresh, because there it
    // follows fields of varying width.
    PutFrequencyTable(&table, frequencies);
    const unsigned sizeWidth = BitWidth(size);
    uint64_t packedSize = 0;
    unsigned packedWidth = 1;
    for (; packedWidth <= 64; ++packedWidth) {
        // For empty input the table is 256 * 6 = 1536 bits; width 8 makes 1557 header bits, so 195
        // bytes, which needs exactly 8 bits.
        const uint64_t headerBits = 6 + sizeWidth + 6 + packedWidth + table.bitCount();
        packedSize = (headerBits + 7) / 8 + (dataBits + 7) / 8;
        if (BitWidth(packedSize) <= packedWidth) break;
    }

    HeaderWriter header;
    header.Put(sizeWidth - 1, 6);
    header.Put(size, sizeWidth);
    header.Put(packedWidth - 1, 6);
    header.Put(packedSize, packedWidth);
    PutFrequencyTable(&header, frequencies);
    std::vector<uint8_t> out = std::move(header.bytes());
    out.reserve(packedSize);

    // Data bits: from bit 0 of each byte up.
    uint64_t buffer = 0;
    unsigned count = 0;
    auto flush = [&] {
        while (count >= 8) {
            out.push_back(uint8_t(buffer));
            buffer >>= 8;
            count -= 8;
        }
    };
    for (size_t i = 0; i < size; ++i) {
        const Code& code = codes[data[i]];
        for (unsigned done = 0; done < code.length;) {
            // Pieces start at multiples of 32, so none straddles two words, and with at most 7
            // bits waiting in buffer none is shifted out.
            const unsigned take = std::min(code.length - done, 32u);
            const uint64_t word = code.words[done / 64] >> (done % 64);
            const uint64_t bits = take == 64 ? word : word & ((uint64_t(1) << take) - 1);
            buffer |= bits << count;
            count += take;
            done += take;
            flush();
        }
    }
    if (count > 0) out.push_back(uint8_t(buffer));
    return out;
}

std::vector<uint8_t> EncodeHuffmanBlock(const uint8_t* data, size_t size) {
    uint64_t counts[256] = {};
    for (size_t i = 0; i < size; ++i) ++counts[data[i]];
    const uint64_t most = *std::max_element(counts, counts + 256);
    uint16_t frequencies[256];
    for (int i = 0; i < 256; ++i) {
        // Scaling maps the largest count to 65535 and rounds to nearest: with most = 200000, a
        // count of 100000 becomes 32768, while 1 would round to 0.
        if (most <= 0xFFFF || counts[i] == 0) {
            frequencies[i] = uint16_t(counts[i]);
        } else {
            // Scaled, but a byte that occurs keeps a weight above zero.
            frequencies[i] = uint16_t(std::max<uint64_t>(1, (counts[i] * 0xFFFF + most / 2) / most));
        }
    }
    return EncodeHuffmanBlockWithFrequencies(data, size, frequencies);
}

}  // namespace tools
