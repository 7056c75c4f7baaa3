// The Huffman block: a static order-0 Huffman code over bytes, its 16-bit
// frequencies delta-coded in a bit-packed header. The archive applies it as
// the outer layer of its tables and packed members.
#pragma once

#include <cstddef>
#include <cstdint>

#include "assets/block_result.h"

namespace assets {

// Decodes the Huffman block at source into destination, never reading past
// source + sourceLength nor writing past destination + capacity, and failing
// when a code runs past the source's end; with a null destination only reads
// the header up to the unpacked size and returns that size.
BlockResult DecodeHuffmanBlock(const uint8_t* source, size_t sourceLength, uint8_t* destination,
                               size_t capacity);

}  // namespace assets
