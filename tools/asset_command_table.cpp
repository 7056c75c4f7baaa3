#include "tools/asset_commands.h"

namespace tools {

const AssetCommand kAssetCommands[] = {
    {"list", "list an archive's members with sizes, packed sizes and times", RunListCommand},
    {"extract", "extract every member of an archive into a folder", RunExtractCommand},
    {"cat", "write one member's bytes to standard output", RunCatCommand},
    {"pack", "pack a folder into an archive", RunPackCommand},
    {"decode", "decode one raw codec or Huffman block file", RunDecodeCommand},
    {"encode", "encode a file as one raw codec or Huffman block", RunEncodeCommand},
};
const size_t kAssetCommandCount = sizeof kAssetCommands / sizeof kAssetCommands[0];

}  // namespace tools
