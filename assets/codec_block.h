// The codec block: a byte-oriented LZ77 format with one escape byte. The
// archive's tables and packed members and the font files' blocks use it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "assets/block_result.h"

namespace assets {

constexpr size_t kCodecHeaderSize = 9;
constexpr uint32_t kCodecMinMatch = 4;
constexpr uint32_t kCodecMaxMatch = 8195;

// Decodes the codec block at source into destination, never reading past
// source + sourceLength nor writing past destination + capacity (nor past the
// unpacked size); with a null destination only checks the header and returns
// the unpacked size.
BlockResult DecodeCodecBlock(const uint8_t* source, size_t sourceLength, uint8_t* destination,
                             size_t capacity);

// DecodeCodecBlock picks its inner loop by the CPU and the block: AVX2, or,
// with AVX-512, for blocks of a megabyte or more that barely shrank, a loop
// that takes windows holding a lone escaped escape in stride. Tests and the
// fuzz target force each path on any block; a path the CPU lacks falls back
// to the next narrower one.
enum class CodecBlockPath { kAuto, kSse2, kAvx2, kAvx512 };
void ForceCodecBlockPath(CodecBlockPath path);

}  // namespace assets
