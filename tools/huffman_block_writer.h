// Our Huffman-block encoder: frequencies counted (and scaled to 16 bits when
// needed), the tree built exactly as the reader builds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

// Encodes size bytes as one Huffman block.
std::vector<uint8_t> EncodeHuffmanBlock(const uint8_t* data, size_t size);

// Encodes with the given frequency table instead of counted ones (tests use it
// for ties and for zero frequencies); every byte value is codable whatever its frequency.
std::vector<uint8_t> EncodeHuffmanBlockWithFrequencies(const uint8_t* data, size_t size,
                                                       const uint16_t (&frequencies)[256]);

}  // namespace tools
