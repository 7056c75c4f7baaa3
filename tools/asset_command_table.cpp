/*
 * Ties each subcommand's name to its help line and its function, in the one array that both the
 * help text and the dispatch loop walk.
 */
#include "tools/asset_commands.h"

namespace tools {

// The order here is the order in the help. The header's extern declaration gives this const array
// external linkage, so it must stay included.
const AssetCommand kAssetCommands[] = {
    {"list", "list an archive's members with sizes, packed sizes and times", RunListCommand},
    {"extract", "extract every member of an archive into a folder", RunExtractCommand},
    {"cat", "write one member's bytes to standard output", RunCatCommand},
    {"pack", "pack a folder into an archive", RunPackCommand},
    {"decode", "decode one raw codec or Huffman block file", RunDecodeCommand},
    {"encode", "encode a file as one raw codec or Huffman block", RunEncodeCommand},
    {"font-make", "make a font data file from a TrueType/OpenType face", RunFontMakeCommand},
    {"font-cut", "cut a font data file down to some of its characters", RunFontCutCommand},
    {"font-info", "print a font data file's header and metrics", RunFontInfoCommand},
    {"font-measure", "print texts' widths as the game measures them", RunFontMeasureCommand},
    {"font-missing", "print the texts a font data file cannot draw whole", RunFontMissingCommand},
    {"font-render", "draw a text with a font data file onto a transparent PNG", RunFontRenderCommand},
};
// Computed where the array's full size is known, so a new line needs no count changed.
const size_t kAssetCommandCount = sizeof kAssetCommands / sizeof kAssetCommands[0];

}  // namespace tools
