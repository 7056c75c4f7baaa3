/*
 * Decodes one block file by calling the chosen decoder twice: once without an output buffer to
 * learn the size, then into a buffer of that size. Both decoders are called the same way, so after
 * the kind is picked the path is the same. The output file is written only after a decode without
 * error.
 */
#include "assets/codec_block.h"
#include "assets/huffman_block.h"
#include "assets/resource_archive.h"
#include "tools/asset_commands.h"
#include "tools/command_args.h"
#include "tools/file_io.h"

namespace tools {

int RunDecodeCommand(const std::vector<std::string>& args, CommandIo& io) {
    ParsedArgs parsed;
    if (!ParseCommandArgs(args, {}, 3, 3, "decode", &parsed, io.err)) return kExitUsage;
    if (parsed.help) {
        io.out << "usage: pitapita-assets decode codec|huffman IN OUT\n"
                  "Decodes one raw codec block or Huffman block from IN and writes the bytes to OUT.\n";
        return kExitOk;
    }
    const std::string& kind = parsed.positional[0];
    if (kind != "codec" && kind != "huffman") {
        io.err << "pitapita-assets decode: the block kind is 'codec' or 'huffman', not '" << kind << "'\n";
        return kExitUsage;
    }
    const auto decode = kind == "codec" ? assets::DecodeCodecBlock : assets::DecodeHuffmanBlock;
    std::vector<uint8_t> in;
    std::string why;
    if (!ReadWholeFile(parsed.positional[1], &in, &why)) {
        io.err << "pitapita-assets decode: " << parsed.positional[1] << ": " << why << "\n";
        return kExitFailure;
    }
    assets::BlockResult r = decode(in.data(), in.size(), nullptr, 0);
    // The size is a claim from the input, so it is held to the limit before memory is taken for
    // it.
    if (r.ok() && r.size > assets::kMaxMemberBytes) {
        io.err << "pitapita-assets decode: " << parsed.positional[1] << ": the block claims " << r.size
               << " bytes, more than this tool decodes\n";
        return kExitFailure;
    }
    std::vector<uint8_t> out;
    if (r.ok()) {
        out.resize(r.size);
        // From here r tells of the second pass. If the first one failed, this is skipped and the
        // check below reports that failure instead.
        r = decode(in.data(), in.size(), out.data(), out.size());
    }
    if (!r.ok()) {
        io.err << "pitapita-assets decode: " << parsed.positional[1] << ": " << assets::DescribeBlockStatus(r.status)
               << "\n";
        return kExitFailure;
    }
    if (!WriteWholeFile(parsed.positional[2], out.data(), out.size(), &why)) {
        io.err << "pitapita-assets decode: " << parsed.positional[2] << ": " << why << "\n";
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace tools
