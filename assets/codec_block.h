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

// DecodeCodecBlock takes the AVX2 inner loop where the CPU has it, else SSE2.
// Tests and the fuzz target force the narrower one on any CPU, and ask which
// one runs (kAuto off x86-64, where there is only the plain loop).
enum class CodecBlockPath { kAuto, kSse2, kAvx2 };
void ForceCodecBlockPath(CodecBlockPath path);
CodecBlockPath CodecBlockPathInUse();

}  // namespace assets
