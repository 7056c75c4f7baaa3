/*
 * Prints a row for each archive entry and a closing total. ArchiveSession opens the archive with
 * the key options given, then WalkArchive hands the entries to the lambda, which prints them at
 * once and adds to the counters it captures by reference.
 */
#include <cstdio>
#include <ctime>

#include "tools/archive_walk.h"
#include "tools/asset_commands.h"

namespace tools {

int RunListCommand(const std::vector<std::string>& args, CommandIo& io) {
    ParsedArgs parsed;
    if (!ParseCommandArgs(args, ArchiveKeyOptions(), 1, 1, "list", &parsed, io.err)) return kExitUsage;
    if (parsed.help) {
        io.out << "usage: pitapita-assets list ARCHIVE [--key KEY | --no-key] [--default-key TEXT]\n"
                  "Lists every member with its size, its packed size in the archive and its last write time.\n"
               << kArchiveKeyHelp;
        return kExitOk;
    }
    ArchiveSession session;
    if (!session.Open(parsed.positional[0], parsed, "list", io.err)) return kExitFailure;
    io.out << "        size      packed  written              path\n";
    uint64_t members = 0, total = 0, packed = 0;
    std::string why;
    const bool ok = WalkArchive(
        session,
        [&](const std::string& path, const assets::FindRecord& r) {
            char when[32];
            std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &r.writeTime);
            char line[96];
            // Folders get a row but stay out of the three totals, which count files only.
            if (r.directory) {
                std::snprintf(line, sizeof line, "%12s  %10s  %s  ", "folder", "", when);
            } else {
                // Only the fixed-width columns go through the 96-byte buffer; a path can be of any
                // length, so it is streamed after them.
                std::snprintf(line, sizeof line, "%12llu  %10llu  %s  ", static_cast<unsigned long long>(r.size),
                              static_cast<unsigned long long>(r.packedSize), when);
                ++members;
                total += r.size;
                packed += r.packedSize;
            }
            io.out << line << path << (r.directory ? "/" : "") << "\n";
            return true;
        },
        &why);
    // Rows printed before a failure stay on io.out, but the totals line is left out.
    if (!ok) {
        io.err << "pitapita-assets list: " << parsed.positional[0] << ": " << why << "\n";
        return kExitFailure;
    }
    io.out << members << " members, " << total << " bytes, " << packed << " bytes packed\n";
    return kExitOk;
}

}  // namespace tools
