// The Huffman code tree over byte values, built the same way by the block
// writer and the block reader from the 256 frequencies of a block's header.
#pragma once

#include <cstdint>

namespace assets {

constexpr int kHuffmanLeaves = 256;
constexpr int kHuffmanNodes = 511;
constexpr int kHuffmanRoot = 510;

struct HuffmanTree {
    uint64_t weight[kHuffmanNodes];
    uint16_t parent[kHuffmanNodes];  // kHuffmanNodes for the root
    uint8_t branch[kHuffmanNodes];   // the bit by which the parent reaches the node
    uint16_t children[kHuffmanNodes - kHuffmanLeaves][2];  // of inner node 256 + i, by bit
};

// Builds the tree: 255 times merges the two parentless nodes of least weight
// (ties to the lower node number), the first pick under bit 0.
void BuildHuffmanTree(const uint16_t (&frequencies)[256], HuffmanTree* tree);

}  // namespace assets
