// Our codec-block encoder: the least frequent byte value as escape byte, a
// hash-chain match finder over about 1 MiB, matches of 4 to 8,195 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

struct CodecEncodeOptions {
    uint32_t maxDistance = 1u << 20;
    int chainLimit = 48;  // candidates tried per position; more packs tighter, slower
};

// Encodes size bytes (below 4 GiB) as one codec block, header included.
std::vector<uint8_t> EncodeCodecBlock(const uint8_t* data, size_t size, const CodecEncodeOptions& options = {});

// Writes one match token; exposed so tests can build blocks with any escape,
// length, distance and distance width (1 to 3 bytes).
void AppendCodecMatch(std::vector<uint8_t>* out, uint8_t escape, uint32_t length, uint32_t distance, int width);

}  // namespace tools
