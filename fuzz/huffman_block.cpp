// Huffman blocks of any bytes, decoded into an exactly sized buffer (or a
// smaller one, chosen by the first input byte); and any bytes through our
// encoder must decode back to themselves.
#include <cstdint>
#include <cstring>
#include <memory>

#include "assets/huffman_block.h"
#include "tools/huffman_block_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t shortBy = data[0] & 3 ? 0 : data[0] >> 2;
    const uint8_t* block = data + 1;
    const size_t blockSize = size - 1;
    const assets::BlockResult query = assets::DecodeHuffmanBlock(block, blockSize, nullptr, 0);
    if (query.ok() && query.size <= (1u << 16)) {
        const size_t capacity = size_t(query.size) - std::min<size_t>(size_t(query.size), shortBy);
        std::unique_ptr<uint8_t[]> out(new uint8_t[capacity]);
        const assets::BlockResult r = assets::DecodeHuffmanBlock(block, blockSize, out.get(), capacity);
        if (r.ok() && r.size != query.size) __builtin_trap();
    }
    if (size <= 8192) {
        const std::vector<uint8_t> encoded = tools::EncodeHuffmanBlock(data, size);
        std::unique_ptr<uint8_t[]> back(new uint8_t[size]);
        const assets::BlockResult r = assets::DecodeHuffmanBlock(encoded.data(), encoded.size(), back.get(), size);
        if (!r.ok() || r.size != size || std::memcmp(back.get(), data, size) != 0) __builtin_trap();
    }
    return 0;
}
