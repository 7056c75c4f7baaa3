// The subcommands of pitapita-assets. Each lives in its own file and is one
// line in the table (tools/asset_command_table.cpp); main only dispatches.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace tools {

// Exit codes of every subcommand.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // bad or damaged input, unreadable or unwritable files
constexpr int kExitUsage = 2;    // wrong arguments

struct CommandIo {
    std::ostream& out;  // results (member bytes for cat)
    std::ostream& err;  // messages, progress
};

using CommandFunction = int (*)(const std::vector<std::string>& args, CommandIo& io);

struct AssetCommand {
    const char* name;
    const char* summary;  // one line for the tool's own help
    CommandFunction run;  // args exclude the subcommand's name
};

extern const AssetCommand kAssetCommands[];
extern const size_t kAssetCommandCount;

// Runs the tool on its arguments (the program name excluded); returns the exit code.
int RunAssetTool(const std::vector<std::string>& args, CommandIo& io);

int RunListCommand(const std::vector<std::string>& args, CommandIo& io);
int RunExtractCommand(const std::vector<std::string>& args, CommandIo& io);
int RunCatCommand(const std::vector<std::string>& args, CommandIo& io);
int RunPackCommand(const std::vector<std::string>& args, CommandIo& io);
int RunDecodeCommand(const std::vector<std::string>& args, CommandIo& io);
int RunEncodeCommand(const std::vector<std::string>& args, CommandIo& io);
int RunFontMakeCommand(const std::vector<std::string>& args, CommandIo& io);
int RunFontCutCommand(const std::vector<std::string>& args, CommandIo& io);
int RunFontInfoCommand(const std::vector<std::string>& args, CommandIo& io);
int RunFontMeasureCommand(const std::vector<std::string>& args, CommandIo& io);
int RunFontMissingCommand(const std::vector<std::string>& args, CommandIo& io);
int RunFontRenderCommand(const std::vector<std::string>& args, CommandIo& io);

}  // namespace tools
