#include "assets/huffman_tree.h"

#include <algorithm>

namespace assets {

// Merged weights never decrease, so the parentless nodes always sit in two
// queues already in (weight, number) order: the leaves sorted once, and the
// inner nodes in the order they are made. Picking the lesser head of the two
// gives exactly the picks of a full scan, in O(n log n) instead of O(n^2).
void BuildHuffmanTree(const uint16_t (&frequencies)[256], HuffmanTree* tree) {
    uint16_t leaves[kHuffmanLeaves];
    for (int i = 0; i < kHuffmanLeaves; ++i) {
        leaves[i] = uint16_t(i);
        tree->weight[i] = frequencies[i];
    }
    std::stable_sort(leaves, leaves + kHuffmanLeaves,
                     [&](uint16_t a, uint16_t b) { return frequencies[a] < frequencies[b]; });
    for (int i = 0; i < kHuffmanNodes; ++i) {
        tree->parent[i] = kHuffmanNodes;
        tree->branch[i] = 0;
    }
    int nextLeaf = 0;
    int nextInner = kHuffmanLeaves;
    auto pick = [&](int made) {
        // A leaf's number is always below an inner node's, so equal weights go to the leaf.
        if (nextLeaf < kHuffmanLeaves &&
            (nextInner == made || tree->weight[leaves[nextLeaf]] <= tree->weight[nextInner]))
            return int(leaves[nextLeaf++]);
        return nextInner++;
    };
    for (int made = kHuffmanLeaves; made < kHuffmanNodes; ++made) {
        const int first = pick(made);
        const int second = pick(made);
        tree->weight[made] = tree->weight[first] + tree->weight[second];
        tree->children[made - kHuffmanLeaves][0] = uint16_t(first);
        tree->children[made - kHuffmanLeaves][1] = uint16_t(second);
        tree->parent[first] = tree->parent[second] = uint16_t(made);
        tree->branch[first] = 0;
        tree->branch[second] = 1;
    }
}

}  // namespace assets
