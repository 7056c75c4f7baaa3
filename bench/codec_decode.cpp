// Decoding speed of our two block formats beside memcpy, LZ4, zlib and the
// plain byte-by-byte / bit-by-bit decoders, on text, binaries and already
// compressed bytes, each packed by our own encoders. Prints MB/s of output,
// each as a fraction of memcpy and as a ratio to LZ4 and to the plain decoder.
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#if PITAPITA_HAVE_LZ4
#include <lz4.h>
#include <lz4hc.h>
#endif

#include "assets/codec_block.h"
#include "assets/huffman_block.h"
#include "assets/huffman_tree.h"
#include "tools/codec_block_writer.h"
#include "tools/huffman_block_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Adds the file's bytes to out but stops at limit: with 3,000,000 of 4,194,304 bytes already held,
// at most 1,194,304 more are taken. out must not be longer than limit on entry, since the
// subtraction is unsigned. A file that cannot be opened adds nothing.
void Append(Bytes* out, const fs::path& file, size_t limit) {
    std::ifstream in(file, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    out->insert(out->end(), bytes.begin(), bytes.begin() + std::min(bytes.size(), limit - out->size()));
}

// Every regular file under the folders whose name ends in one of the suffixes, up to limit bytes.
Bytes Gather(const std::vector<fs::path>& folders, const std::vector<std::string>& suffixes, size_t limit) {
    Bytes out;
    for (const fs::path& folder : folders) {
        std::error_code error;
        std::vector<fs::path> files;
        // The error_code forms keep a folder that is absent or unreadable from throwing; its walk
        // ends there and the files found so far still count.
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (it->is_regular_file()) files.push_back(it->path());
        // Directory order is unspecified, so sorting makes the limit cut at the same file on each
        // run over the same tree.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const std::string name = file.string();
            // The comparison is case-sensitive, so a caller wanting both .png and .PNG lists both.
            const bool wanted = std::any_of(suffixes.begin(), suffixes.end(), [&](const std::string& suffix) {
                return name.size() >= suffix.size() &&
                       name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
            });
            if (wanted && out.size() < limit) Append(&out, file, limit);
        }
    }
    return out;
}

// The plain decoders: the formats' algorithms one byte and one bit at a time.
uint32_t PlainCodecDecode(const uint8_t* src, uint8_t* dst) {
    // The header is two 32-bit sizes in the machine's byte order, then the escape byte. The packed
    // size counts these nine bytes too, as end is measured from src. Nothing is bounds-checked:
    // src must be a whole block and dst must have room for its unpacked size.
    uint32_t unpacked, packed;
    std::memcpy(&unpacked, src, 4);
    std::memcpy(&packed, src + 4, 4);
    const uint8_t escape = src[8];
    const uint8_t* in = src + 9;
    const uint8_t* end = src + packed;
    uint8_t* out = dst;
    while (in < end) {
        const uint8_t b = *in++;
        if (b != escape) {
            *out++ = b;
            continue;
        }
        const uint8_t code = *in++;
        if (code == escape) {
            *out++ = escape;
            continue;
        }
        // A code equal to the escape already means a literal escape, so codes above it are stored
        // one higher. With escape 10, code 11 gives c = 10: length 1 + 4 = 5, no extra length
        // byte, and three distance bytes.
        const uint32_t c = code > escape ? code - 1u : code;
        uint32_t length = c >> 3;
        // The extra byte supplies the length bits above the low five, so a match runs from 4 to 31
        // + 255 * 32 + 4 = 8,195 bytes.
        if (c & 4) length |= uint32_t(*in++) << 5;
        length += 4;
        uint32_t distance = 0;
        // One to four bytes, lowest first; a stored 0 means distance 1.
        for (uint32_t i = 0; i <= (c & 3); ++i) distance |= uint32_t(*in++) << (8 * i);
        distance += 1;
        // The copy must go forward one byte at a time because source and target may overlap:
        // distance 1 repeats the last byte length times.
        for (uint32_t i = 0; i < length; ++i, ++out) *out = *(out - distance);
    }
    return unpacked;
}

// Reads the sizes and byte frequencies, rebuilds the code tree from them, then walks it bit by bit
// for each output byte. The tree itself is not stored, so BuildHuffmanTree must give the same tree
// here as when the block was packed.
uint64_t PlainHuffmanDecode(const uint8_t* src, uint8_t* dst) {
    uint64_t bit = 0;
    auto get = [&](unsigned width) {
        uint64_t v = 0;
        for (unsigned i = 0; i < width; ++i, ++bit) v = v << 1 | ((src[bit >> 3] >> (7 - (bit & 7))) & 1);
        return v;
    };
    // A six-bit field holds the number's width less one, then the number follows: 1,000 is a 9 and
    // then ten bits. The second such number is read only to move past it.
    const uint64_t unpacked = get(unsigned(get(6)) + 1);
    get(unsigned(get(6)) + 1);
    uint16_t frequencies[256];
    uint16_t previous = 0;
    for (int i = 0; i < 256; ++i) {
        // Each frequency is a difference from the one before, in 2 to 16 bits: after 100, w = 1,
        // sign = 1 and value = 5 give 95. The three reads share one bit position, so their order
        // matters.
        const uint64_t w = get(3), sign = get(1), value = get(unsigned(2 * (w + 1)));
        previous = i == 0 ? uint16_t(value) : sign ? uint16_t(previous - value) : uint16_t(previous + value);
        frequencies[i] = previous;
    }
    assets::HuffmanTree tree;
    assets::BuildHuffmanTree(frequencies, &tree);
    // The coded bytes start on the next whole byte: from bit 13 they start at 16, and from bit 16
    // they start right there.
    uint64_t at = (bit + 7) / 8 * 8;
    for (uint64_t i = 0; i < unpacked; ++i) {
        int node = assets::kHuffmanRoot;
        while (node >= 256) {
            // Nodes below 256 are byte values and end the walk; higher ones index children. Bits
            // are taken here from the lowest of each byte up, the reverse of the header's order.
            node = tree.children[node - 256][(src[at >> 3] >> (at & 7)) & 1];
            ++at;
        }
        dst[i] = uint8_t(node);
    }
    return unpacked;
}

// This thread's CPU time: the machine is shared, and time spent waiting for
// a core says nothing about a decoder.
double CpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// About 60 ms of CPU time of repeated decodes, in MB/s.
double OneRound(size_t outputBytes, const std::function<void()>& decode) {
    // At least one decode is run, and the loop ends only at 0.06 s or more, so the division is
    // sound. Fifteen runs of 4,000,000 bytes in 0.06 s give 1,000 MB/s.
    int runs = 0;
    const double start = CpuSeconds();
    double seconds;
    do {
        decode();
        ++runs;
        seconds = CpuSeconds() - start;
    } while (seconds < 0.06);
    return double(outputBytes) * runs / seconds / 1e6;
}

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "%s decoded wrongly\n", what);
        std::exit(1);
    }
}

void Measure(const char* name, const Bytes& data) {
    if (data.empty()) {
        std::printf("%s: no data found\n", name);
        return;
    }
    const Bytes codec = tools::EncodeCodecBlock(data.data(), data.size());
    const Bytes huffman = tools::EncodeHuffmanBlock(data.data(), data.size());
    // deflatedSize goes in as the room available and comes back as the bytes used, hence the
    // resize afterwards.
    uLongf deflatedSize = compressBound(uLong(data.size()));
    Bytes deflated(deflatedSize);
    compress2(deflated.data(), &deflatedSize, data.data(), uLong(data.size()), 6);
    deflated.resize(deflatedSize);
    Bytes out(data.size() + 64);

    struct Row {
        const char* decoder;
        size_t packed;
        std::function<void()> decode;
        double mbps = 0;
    };
    // The order of the first five rows is fixed: the table below takes row 0 as memcpy and rows 2
    // and 4 as the plain decoders. New rows belong after them.
    std::vector<Row> rows;
    rows.push_back({"memcpy", data.size(), [&] {
                        std::memcpy(out.data(), data.data(), data.size());
                        // Tells the compiler that the copied bytes are used; otherwise it could
                        // drop a memcpy whose result the timing loop doesn't read.
                        asm volatile("" ::"r"(out.data()) : "memory");
                    }});
    rows.push_back({"codec block", codec.size(),
                    [&] { assets::DecodeCodecBlock(codec.data(), codec.size(), out.data(), out.size()); }});
    rows.push_back({"codec block, plain", codec.size(), [&] { PlainCodecDecode(codec.data(), out.data()); }});
    rows.push_back({"Huffman block", huffman.size(),
                    [&] { assets::DecodeHuffmanBlock(huffman.data(), huffman.size(), out.data(), out.size()); }});
    rows.push_back({"Huffman block, plain", huffman.size(), [&] { PlainHuffmanDecode(huffman.data(), out.data()); }});
    // 0 stands for no LZ4 row, since row 0 is memcpy.
    size_t lz4Row = 0;
#if PITAPITA_HAVE_LZ4
    // LZ4's decoder on its default packer's output is the figure to compare
    // with; on its HC packer's fewer, longer matches it runs faster still.
    Bytes lz4Packed[2];
    for (bool hc : {false, true}) {
        // The stored lambda refers to these bytes after the loop has ended, so they live in an
        // array outside it.
        Bytes& packed = lz4Packed[hc ? 1 : 0];
        packed.resize(size_t(LZ4_compressBound(int(data.size()))));
        const char* from = reinterpret_cast<const char*>(data.data());
        char* to = reinterpret_cast<char*>(packed.data());
        // The packer runs before the resize, so packed.size() inside the call is still the full
        // bound.
        packed.resize(size_t(hc ? LZ4_compress_HC(from, to, int(data.size()), int(packed.size()), LZ4HC_CLEVEL_DEFAULT)
                                : LZ4_compress_default(from, to, int(data.size()), int(packed.size()))));
        if (!hc) lz4Row = rows.size();
        rows.push_back({hc ? "LZ4, HC-packed" : "LZ4", packed.size(), [&packed, &out] {
                            LZ4_decompress_safe(reinterpret_cast<const char*>(packed.data()),
                                                reinterpret_cast<char*>(out.data()), int(packed.size()),
                                                int(out.size()));
                        }});
    }
#endif
    rows.push_back({"zlib inflate", deflated.size(), [&] {
                        // uncompress overwrites size with the output length, so it is set again on
                        // each run.
                        uLongf size = uLongf(out.size());
                        uncompress(out.data(), &size, deflated.data(), uLong(deflated.size()));
                    }});
    for (Row& row : rows) {
        // Clearing the buffer keeps the previous decoder's correct output from passing as this
        // one's. The decoders' return values are ignored; this comparison is what catches a
        // failure, before anything is timed.
        std::fill(out.begin(), out.end(), 0);
        row.decode();
        Check(std::equal(data.begin(), data.end(), out.begin()), row.decoder);
    }
    // Best of five rounds, each giving every decoder its 60 ms in turn, so
    // that a busy spell on the shared machine falls on all of them alike.
    for (int round = 0; round < 5; ++round)
        for (Row& row : rows) row.mbps = std::max(row.mbps, OneRound(data.size(), row.decode));
    const double lz4 = lz4Row ? rows[lz4Row].mbps : 0;

    const double memcpyRate = rows[0].mbps;
    std::printf("\n%s: %zu bytes\n", name, data.size());
    std::printf("  %-22s %9s %7s %9s %8s %8s %8s\n", "decoder", "packed", "ratio", "MB/s", "memcpy", "vs LZ4",
                "vs plain");
    for (const Row& row : rows) {
        std::string plain = "";
        const std::string decoder = row.decoder;
        if (decoder == "codec block" || decoder == "Huffman block") {
            char text[16];
            std::snprintf(text, sizeof text, "%.1fx", row.mbps / rows[decoder == "codec block" ? 2 : 4].mbps);
            plain = text;
        }
        char vsLz4[16] = "";
        if (lz4 > 0) std::snprintf(vsLz4, sizeof vsLz4, "%.2fx", row.mbps / lz4);
        std::printf("  %-22s %9zu %6.1f%% %9.0f %7.1f%% %8s %8s\n", row.decoder, row.packed,
                    100.0 * double(row.packed) / double(data.size()), row.mbps, 100.0 * row.mbps / memcpyRate, vsLz4,
                    plain.c_str());
    }
}

}  // namespace

int main() {
    const fs::path source = PITAPITA_SOURCE_DIR;
    const size_t limit = 4u << 20;
    // Folders are read in the order given until 4 MiB is reached, so later ones count only if the
    // earlier ones leave room.
    Measure("text (our sources and the licence texts)",
            Gather({source / "kit", source / "assets", source / "app", source / "play", source / "screens",
                    source / "tools", "/usr/share/common-licenses"},
                   {".cpp", ".h", ""}, limit));
    Bytes binary;
    // On Linux this path is the running executable, so the data changes with each build.
    Append(&binary, "/proc/self/exe", limit);
    Measure("binary (this program)", binary);
    Measure("already compressed (the game's PNG and MP3 files)",
            Gather({source / "data/Resource"}, {".png", ".mp3", ".PNG", ".MP3"}, limit));
    return 0;
}
