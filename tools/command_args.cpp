/*
 * Sorts a subcommand's arguments into ParsedArgs and derives the archive key texts from them.
 * ParseCommandArgs goes through the arguments once from left to right, matches dashed ones against
 * the caller's option list, and checks conflicts and counts after the last. KeyTextOf and
 * DefaultKeyTextOf then read the parsed options, falling back to the build's own values.
 */
#include "tools/command_args.h"

#include "assets/archive_format.h"

namespace tools {

bool ParseCommandArgs(const std::vector<std::string>& args, const std::vector<CommandOption>& known,
                      size_t minPositional, size_t maxPositional, const char* command, ParsedArgs* parsed,
                      std::ostream& err) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help ends parsing at once with success and without the count check, so callers must test
        // parsed->help before they use positional.
        if (arg == "--help" || arg == "-h") {
            parsed->help = true;
            return true;
        }
        // A lone "-" counts as positional; anything longer that starts with a dash must be a known
        // option.
        if (arg.size() > 1 && arg[0] == '-') {
            const CommandOption* option = nullptr;
            for (const CommandOption& s : known)
                if (arg == s.name) option = &s;
            if (!option) {
                err << "pitapita-assets " << command << ": unknown option " << arg << " (try --help)\n";
                return false;
            }
            if (option->takesValue) {
                if (i + 1 >= args.size()) {
                    err << "pitapita-assets " << command << ": " << arg << " needs a value\n";
                    return false;
                }
                // Takes the next argument whatever it looks like, so "--key --help" sets the key
                // to "--help". A repeated option keeps its last value.
                parsed->options[arg] = args[++i];
            } else {
                parsed->options[arg] = "";
            }
            continue;
        }
        parsed->positional.push_back(arg);
    }
    if (parsed->Has("--key") && parsed->Has("--no-key")) {
        err << "pitapita-assets " << command << ": --key and --no-key cannot go together\n";
        return false;
    }
    if (parsed->positional.size() < minPositional || parsed->positional.size() > maxPositional) {
        err << "pitapita-assets " << command << ": wrong number of arguments (try --help)\n";
        return false;
    }
    return true;
}

const std::vector<CommandOption>& ArchiveKeyOptions() {
    // Static, so the returned reference stays valid after the call.
    static const std::vector<CommandOption> options{{"--key", true}, {"--no-key", false}, {"--default-key", true}};
    return options;
}

const char* const kArchiveKeyHelp =
    "  --key KEY            the archive's key (default: the key this build was made with)\n"
    "  --no-key             no key: the archive of a game that sets none (the default key text stands in)\n"
    "  --default-key TEXT   the text that fills short keys (default: this build's)\n";

std::string DefaultKeyTextOf(const ParsedArgs& args) {
    return args.Get("--default-key", PITAPITA_ARCHIVE_DEFAULT_KEY_TEXT);
}

std::string KeyTextOf(const ParsedArgs& args) {
    // A reader given no key uses the default key text in its place.
    if (args.Has("--no-key")) return DefaultKeyTextOf(args);
    // Cut like the game cuts the key it is given.
    return args.Get("--key", PITAPITA_ARCHIVE_KEY).substr(0, assets::kMaxSetKeyTextBytes);
}


}  // namespace tools
