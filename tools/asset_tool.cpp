/*
 * Picks the subcommand named by the first argument and runs it with the rest, or answers help and
 * version requests itself.
 */
#include <cstring>

#include "tools/asset_commands.h"

namespace tools {
namespace {

void PrintToolHelp(std::ostream& to) {
    to << "usage: pitapita-assets COMMAND [ARGS...]\n"
          "Reads and writes the game's resource archives, asset blocks and font data files.\n\ncommands:\n";
    for (size_t i = 0; i < kAssetCommandCount; ++i) {
        std::string name = kAssetCommands[i].name;
        // Pads to 14 columns but keeps at least two spaces: "list" gets ten, the 12-letter
        // "font-measure" gets two.
        name.resize(std::max<size_t>(name.size() + 2, 14), ' ');
        to << "  " << name << kAssetCommands[i].summary << "\n";
    }
    to << "\nRun 'pitapita-assets COMMAND --help' for a command's arguments, 'pitapita-assets --version'\n"
          "for the tool's version.\n";
}

}  // namespace

int RunAssetTool(const std::vector<std::string>& args, CommandIo& io) {
    // Must come first, as the tests below read args[0]. Help nobody asked for goes to err with a
    // usage code.
    if (args.empty()) {
        PrintToolHelp(io.err);
        return kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintToolHelp(io.out);
        return kExitOk;
    }
    if (args[0] == "--version") {
        // The version macro must be a string literal, since it is joined to its neighbours at
        // compile time.
        io.out << "pitapita-assets " PITAPITA_VERSION "\n";
        return kExitOk;
    }
    for (size_t i = 0; i < kAssetCommandCount; ++i) {
        if (args[0] == kAssetCommands[i].name)
            return kAssetCommands[i].run(std::vector<std::string>(args.begin() + 1, args.end()), io);
    }
    io.err << "pitapita-assets: unknown command '" << args[0] << "' (try --help)\n";
    return kExitUsage;
}

}  // namespace tools
