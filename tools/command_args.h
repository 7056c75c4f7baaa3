// Argument parsing shared by the subcommands: positional arguments, flags,
// options with a value, and --help.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/asset_commands.h"

namespace tools {

struct CommandOption {
    const char* name;  // with the dashes, e.g. "--key"
    bool takesValue;
};

struct ParsedArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;  // flags map to ""
    bool help = false;
    bool Has(const std::string& name) const { return options.count(name) != 0; }
    std::string Get(const std::string& name, const std::string& fallback) const {
        auto it = options.find(name);
        return it == options.end() ? fallback : it->second;
    }
};

// Parses args; false and a message on err for an unknown option, a missing
// value or a positional count outside min..max.
bool ParseCommandArgs(const std::vector<std::string>& args, const std::vector<CommandOption>& known,
                      size_t minPositional, size_t maxPositional, const char* command, ParsedArgs* parsed,
                      std::ostream& err);

// The archive key options every archive subcommand takes.
const std::vector<CommandOption>& ArchiveKeyOptions();
extern const char* const kArchiveKeyHelp;

// The key text and default key text chosen by --key / --no-key /
// --default-key, or the build's.
std::string KeyTextOf(const ParsedArgs& args);
std::string DefaultKeyTextOf(const ParsedArgs& args);

}  // namespace tools
