// Codec blocks of any bytes, decoded into an exactly sized buffer (or a
// smaller one, chosen by the first input byte) by every fast path and compared
// with a plain byte-at-a-time decoder that has no fast paths to get wrong; and any bytes
// through our encoder must decode back to themselves.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "assets/codec_block.h"
#include "tools/codec_block_writer.h"

namespace {

// The format read one byte at a time; false wherever the fast decoder must refuse the block.
bool PlainDecode(const uint8_t* block, size_t blockSize, uint8_t* out, size_t capacity) {
    if (blockSize < 9) return false;
    uint32_t unpacked = 0, packed = 0;
    for (int i = 0; i < 4; ++i) {
        unpacked |= uint32_t(block[i]) << (8 * i);
        packed |= uint32_t(block[4 + i]) << (8 * i);
    }
    const uint8_t escape = block[8];
    if (packed < 9 || packed > blockSize || unpacked > capacity) return false;
    size_t in = 9, at = 0;
    while (in < packed) {
        const uint8_t b = block[in++];
        if (b != escape) {
            if (at == unpacked) return false;
            out[at++] = b;
            continue;
        }
        if (in == packed) return false;
        const uint8_t code = block[in++];
        if (code == escape) {
            if (at == unpacked) return false;
            out[at++] = escape;
            continue;
        }
        const uint32_t c = code > escape ? code - 1u : code;
        uint32_t length = c >> 3;
        if (c & 4) {
            if (in == packed) return false;
            length |= uint32_t(block[in++]) << 5;
        }
        length += 4;
        const uint32_t width = (c & 3) + 1;
        if (width == 4 || packed - in < width) return false;
        uint32_t distance = 0;
        for (uint32_t i = 0; i < width; ++i) distance |= uint32_t(block[in++]) << (8 * i);
        distance += 1;
        if (distance > at || length > unpacked - at) return false;
        for (uint32_t i = 0; i < length; ++i, ++at) out[at] = out[at - distance];
    }
    return at == unpacked;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t shortBy = data[0] & 3 ? 0 : data[0] >> 2;
    const uint8_t* block = data + 1;
    const size_t blockSize = size - 1;
    const assets::BlockResult query = assets::DecodeCodecBlock(block, blockSize, nullptr, 0);
    if (query.ok() && query.size <= (1u << 16)) {
        const size_t capacity = query.size - std::min<size_t>(query.size, shortBy);
        std::unique_ptr<uint8_t[]> out(new uint8_t[capacity]);
        std::unique_ptr<uint8_t[]> plain(new uint8_t[capacity]);
        const bool plainOk = PlainDecode(block, blockSize, plain.get(), capacity);
        // Every fast path the CPU has, whatever the block's size.
        for (assets::CodecBlockPath path : {assets::CodecBlockPath::kAvx2, assets::CodecBlockPath::kSse2}) {
            assets::ForceCodecBlockPath(path);
            const assets::BlockResult r = assets::DecodeCodecBlock(block, blockSize, out.get(), capacity);
            if (r.ok() && r.size != query.size) __builtin_trap();
            if (r.ok() != plainOk) __builtin_trap();
            if (r.ok() && std::memcmp(out.get(), plain.get(), capacity) != 0) __builtin_trap();
        }
        assets::ForceCodecBlockPath(assets::CodecBlockPath::kAuto);
    }
    if (size <= 8192) {
        const std::vector<uint8_t> encoded = tools::EncodeCodecBlock(data, size);
        std::unique_ptr<uint8_t[]> back(new uint8_t[size]);
        const assets::BlockResult r = assets::DecodeCodecBlock(encoded.data(), encoded.size(), back.get(), size);
        if (!r.ok() || r.size != size || std::memcmp(back.get(), data, size) != 0) __builtin_trap();
    }
    return 0;
}
