#include "assets/huffman_block.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "assets/huffman_tree.h"
#include "tools/huffman_block_writer.h"

namespace {

using assets::BlockStatus;
using assets::DecodeHuffmanBlock;
using Bytes = std::vector<uint8_t>;

Bytes DecodeAll(const Bytes& block) {
    const assets::BlockResult query = DecodeHuffmanBlock(block.data(), block.size(), nullptr, 0);
    EXPECT_TRUE(query.ok());
    Bytes out(query.size + 32, 0xCD);
    const assets::BlockResult r = DecodeHuffmanBlock(block.data(), block.size(), out.data(), query.size);
    EXPECT_TRUE(r.ok()) << assets::DescribeBlockStatus(r.status);
    EXPECT_EQ(r.size, query.size);
    for (size_t i = query.size; i < out.size(); ++i) EXPECT_EQ(out[i], 0xCD) << "wrote past the output";
    out.resize(query.size);
    return out;
}

// The merging rule exactly as stated: scan the parentless nodes in number
// order, strict comparisons, 255 times.
void ReferenceTree(const uint16_t (&frequencies)[256], assets::HuffmanTree* tree) {
    bool hasParent[511] = {};
    for (int i = 0; i < 256; ++i) tree->weight[i] = frequencies[i];
    for (int made = 256; made < 511; ++made) {
        int first = -1, second = -1;
        for (int n = 0; n < made; ++n) {
            if (hasParent[n]) continue;
            if (first < 0 || tree->weight[n] < tree->weight[first]) {
                second = first;
                first = n;
            } else if (second < 0 || tree->weight[n] < tree->weight[second]) {
                second = n;
            }
        }
        tree->weight[made] = tree->weight[first] + tree->weight[second];
        tree->children[made - 256][0] = uint16_t(first);
        tree->children[made - 256][1] = uint16_t(second);
        hasParent[first] = hasParent[second] = true;
    }
}

TEST(HuffmanTree, MatchesTheScanningRuleOnTiesZerosAndSkew) {
    std::mt19937 rng(3);
    for (int round = 0; round < 60; ++round) {
        uint16_t frequencies[256];
        for (uint16_t& f : frequencies) {
            switch (round % 4) {
                case 0: f = uint16_t(rng() % 4); break;               // many ties
                case 1: f = uint16_t(rng() % 3 == 0 ? rng() : 0); break;  // many zeros
                case 2: f = uint16_t(1u << (rng() % 16)); break;      // skewed, deep trees
                default: f = uint16_t(rng()); break;
            }
        }
        assets::HuffmanTree fast, reference;
        assets::BuildHuffmanTree(frequencies, &fast);
        ReferenceTree(frequencies, &reference);
        for (int i = 0; i < 255; ++i) {
            ASSERT_EQ(fast.children[i][0], reference.children[i][0]) << "round " << round << " node " << 256 + i;
            ASSERT_EQ(fast.children[i][1], reference.children[i][1]) << "round " << round << " node " << 256 + i;
        }
    }
}

TEST(HuffmanTree, EqualWeightsGiveTheLowerNodeBitZero) {
    uint16_t frequencies[256] = {};
    for (uint16_t& f : frequencies) f = 9;
    frequencies['a'] = frequencies['b'] = 1;
    assets::HuffmanTree tree;
    assets::BuildHuffmanTree(frequencies, &tree);
    EXPECT_EQ(tree.children[0][0], 'a');
    EXPECT_EQ(tree.children[0][1], 'b');
    EXPECT_EQ(tree.branch['a'], 0);
    EXPECT_EQ(tree.branch['b'], 1);
}

// MSB-first header bits for hand-made blocks.
struct HeaderBits {
    Bytes bytes;
    int used = 0;
    void Put(uint64_t value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            if (used % 8 == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() |= uint8_t(0x80 >> (used % 8));
            ++used;
        }
    }
};

uint8_t ReverseBits(uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i) r |= uint8_t(((b >> i) & 1) << (7 - i));
    return r;
}

TEST(HuffmanBlock, HandMadeBlockWithAllFrequenciesZero) {
    // All weights equal: the tree is perfect and a byte's code, root first, is
    // its own bits from the top; data bits run from bit 0, so each coded byte
    // is the byte bit-reversed.
    HeaderBits h;
    h.Put(1, 6);  // unpacked size is 2 bits wide
    h.Put(3, 2);  // 3 bytes
    h.Put(0, 6);
    h.Put(1, 1);  // packed size: carried, never used
    for (int i = 0; i < 256; ++i) h.Put(0, 6);
    Bytes block = h.bytes;
    for (uint8_t b : {uint8_t('P'), uint8_t(0x01), uint8_t(0xFE)}) block.push_back(ReverseBits(b));
    EXPECT_EQ(DecodeAll(block), (Bytes{'P', 0x01, 0xFE}));
}

TEST(HuffmanBlock, HandMadeDeltaCodedFrequencies) {
    // Frequencies 5 for 'x' (delta +5 then -5 back to 0): only 'x' and the
    // zero leaves; 'x' sits right under the root with code 1.
    HeaderBits h;
    h.Put(3, 6);
    h.Put(10, 4);  // 10 bytes
    h.Put(0, 6);
    h.Put(0, 1);
    for (int i = 0; i < 256; ++i) {
        if (i == 'x') {
            h.Put(1, 3), h.Put(0, 1), h.Put(5, 4);  // +5
        } else if (i == 'x' + 1) {
            h.Put(1, 3), h.Put(1, 1), h.Put(5, 4);  // -5
        } else {
            h.Put(0, 3), h.Put(0, 1), h.Put(0, 2);
        }
    }
    Bytes block = h.bytes;
    block.push_back(0xFF);
    block.push_back(0x03);
    EXPECT_EQ(DecodeAll(block), Bytes(10, 'x'));
}

Bytes TextSample(size_t size) {
    std::mt19937 rng(11);
    static const char* words[] = {"the ", "piece ", "falls ", "into ", "place ", "and ", "sparkles ", "\n"};
    std::string text;
    while (text.size() < size) text += words[rng() % 8];
    text.resize(size);
    return Bytes(text.begin(), text.end());
}

TEST(HuffmanBlock, EncoderRoundTrips) {
    std::mt19937 rng(5);
    Bytes noise(50000);
    for (uint8_t& b : noise) b = uint8_t(rng());
    Bytes skewed(300000);  // more than 65,535 of one byte: the frequencies get scaled
    for (uint8_t& b : skewed) b = rng() % 1000 == 0 ? uint8_t(rng()) : 'e';
    Bytes allValues(256);
    for (int i = 0; i < 256; ++i) allValues[i] = uint8_t(255 - i);
    const Bytes inputs[] = {{}, {7}, TextSample(17), TextSample(18), TextSample(100000), noise, skewed,
                            Bytes(1000, 'k'), allValues};
    for (const Bytes& input : inputs) {
        const Bytes block = tools::EncodeHuffmanBlock(input.data(), input.size());
        EXPECT_EQ(DecodeAll(block), input) << "size " << input.size();
    }
}

TEST(HuffmanBlock, LongCodesOfRareBytesRoundTrip) {
    // Doubling frequencies make a chain as deep as the 16-bit weights allow;
    // zero-frequency bytes sit deeper still.
    uint16_t frequencies[256] = {};
    for (int i = 0; i < 16; ++i) frequencies[i] = uint16_t(1u << i);
    Bytes input;
    for (int i = 0; i < 2000; ++i) input.push_back(uint8_t(i % 7 == 0 ? 200 + i % 50 : 15 - i % 16));
    const Bytes block = tools::EncodeHuffmanBlockWithFrequencies(input.data(), input.size(), frequencies);
    EXPECT_EQ(DecodeAll(block), input);
}

TEST(HuffmanBlock, DamagedBlocksAreRefused) {
    const Bytes text = TextSample(5000);
    const Bytes block = tools::EncodeHuffmanBlock(text.data(), text.size());
    Bytes out(text.size());
    // Cut anywhere inside the data: a code runs past the end of the source.
    for (size_t cut : {block.size() - 1, block.size() - 40, size_t(300)}) {
        EXPECT_EQ(DecodeHuffmanBlock(block.data(), cut, out.data(), out.size()).status, BlockStatus::kTruncatedBody)
            << "cut at " << cut;
    }
    EXPECT_EQ(DecodeHuffmanBlock(block.data(), 100, out.data(), out.size()).status, BlockStatus::kTruncatedHeader);
    EXPECT_EQ(DecodeHuffmanBlock(block.data(), 1, nullptr, 0).status, BlockStatus::kTruncatedHeader);
    EXPECT_EQ(DecodeHuffmanBlock(block.data(), block.size(), out.data(), out.size() - 1).status,
              BlockStatus::kOutputTooSmall);
}

}  // namespace
