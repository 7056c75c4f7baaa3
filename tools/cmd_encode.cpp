/*
 * Encodes a whole file as one bare block, with no archive header or name around it. The input is
 * read fully, checked against the size limit and encoded in memory before the output file is
 * touched.
 */
#include "assets/resource_archive.h"
#include "tools/asset_commands.h"
#include "tools/codec_block_writer.h"
#include "tools/command_args.h"
#include "tools/file_io.h"
#include "tools/huffman_block_writer.h"

namespace tools {

int RunEncodeCommand(const std::vector<std::string>& args, CommandIo& io) {
    ParsedArgs parsed;
    if (!ParseCommandArgs(args, {}, 3, 3, "encode", &parsed, io.err)) return kExitUsage;
    if (parsed.help) {
        io.out << "usage: pitapita-assets encode codec|huffman IN OUT\n"
                  "Encodes the bytes of IN as one raw codec block or Huffman block and writes it to OUT.\n";
        return kExitOk;
    }
    const std::string& kind = parsed.positional[0];
    if (kind != "codec" && kind != "huffman") {
        io.err << "pitapita-assets encode: the block kind is 'codec' or 'huffman', not '" << kind << "'\n";
        return kExitUsage;
    }
    std::vector<uint8_t> in;
    std::string why;
    if (!ReadWholeFile(parsed.positional[1], &in, &why)) {
        io.err << "pitapita-assets encode: " << parsed.positional[1] << ": " << why << "\n";
        return kExitFailure;
    }
    // The decode command refuses blocks that claim more than this same limit, and the archive
    // writer refuses larger members.
    if (in.size() > assets::kMaxMemberBytes) {
        io.err << "pitapita-assets encode: " << parsed.positional[1] << ": too large for one block\n";
        return kExitFailure;
    }
    // The block is kept even if it is larger than the input; unlike in the archive writer, nothing
    // weighs the gain here.
    const std::vector<uint8_t> out =
        kind == "codec" ? EncodeCodecBlock(in.data(), in.size()) : EncodeHuffmanBlock(in.data(), in.size());
    if (!WriteWholeFile(parsed.positional[2], out.data(), out.size(), &why)) {
        io.err << "pitapita-assets encode: " << parsed.positional[2] << ": " << why << "\n";
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace tools
