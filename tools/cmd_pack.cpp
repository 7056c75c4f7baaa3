/*
 * Packs a folder into an archive file. The arguments become an ArchiveWriteOptions, the folder is
 * read into an ArchiveNode tree, WriteArchive turns both into bytes in memory, and those are
 * written out in one go. Progress goes to err and the closing summary to out.
 */
#include <cstdio>

#include "tools/archive_writer.h"
#include "tools/asset_commands.h"
#include "tools/command_args.h"
#include "tools/file_io.h"
#include "tools/folder_tree.h"

namespace tools {
namespace {

// Inputs smaller than this pack too fast to need a progress line.
constexpr uint64_t kProgressFrom = 16u << 20;

// Decimal megabytes, while kProgressFrom is binary: its 16777216 bytes print as "16.8 MB".
std::string Megabytes(uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / 1e6);
    return text;
}

}  // namespace

// All options and SOURCE_DATE_EPOCH are checked before the folder is read, so a usage error shows
// up without a long wait.
int RunPackCommand(const std::vector<std::string>& args, CommandIo& io) {
    std::vector<CommandOption> known = ArchiveKeyOptions();
    known.insert(known.end(), {{"--no-lz", false},
                               {"--no-huffman", false},
                               {"--huffman-kb", true},
                               {"--no-scramble", false},
                               {"--plain-tables", false},
                               {"--code-page", true}});
    ParsedArgs parsed;
    if (!ParseCommandArgs(args, known, 2, 2, "pack", &parsed, io.err)) return kExitUsage;
    if (parsed.help) {
        io.out << "usage: pitapita-assets pack DIR ARCHIVE [options]\n"
                  "Packs every file and folder under DIR into ARCHIVE (the game reads Resource.resource\n"
                  "beside its Resource folder). Each member is LZ-packed and Huffman-coded only where\n"
                  "that makes it smaller.\n"
                  "  --no-lz              store no member LZ-packed\n"
                  "  --no-huffman         Huffman-code no member\n"
                  "  --huffman-kb K       Huffman-code only the first and last K KiB of a member (1-254)\n"
                  "  --no-scramble        leave the archive unscrambled (readable without a key)\n"
                  "  --plain-tables       store the name and entry tables unpacked\n"
                  "  --code-page 932|65001  the code page of the stored names (default 65001)\n"
                  "Members are stored in name order; with SOURCE_DATE_EPOCH set, no member time is later.\n"
               << kArchiveKeyHelp;
        return kExitOk;
    }
    ArchiveWriteOptions options;
    options.keyText = KeyTextOf(parsed);
    options.defaultKeyText = DefaultKeyTextOf(parsed);
    options.lz = !parsed.Has("--no-lz");
    options.huffman = !parsed.Has("--no-huffman");
    options.scramble = !parsed.Has("--no-scramble");
    options.packTable = !parsed.Has("--plain-tables");
    // Without the option the default of 255 stays, which means no limit; that is why 254 is the
    // highest number taken.
    if (parsed.Has("--huffman-kb")) {
        const std::string k = parsed.Get("--huffman-kb", "");
        int value = 0;
        // The order matters: std::stoi runs only on one to three digits, so it can neither throw
        // nor overflow. "007" gives 7, while "0" and "255" are refused.
        if (k.empty() || k.size() > 3 || k.find_first_not_of("0123456789") != std::string::npos ||
            (value = std::stoi(k)) < 1 || value > 254) {
            io.err << "pitapita-assets pack: --huffman-kb takes a number from 1 to 254\n";
            return kExitUsage;
        }
        options.huffmanKilobytes = uint8_t(value);
    }
    const std::string codePage = parsed.Get("--code-page", "65001");
    // Compared as text, so only these two spellings pass and the conversion below cannot fail.
    if (codePage != "932" && codePage != "65001") {
        io.err << "pitapita-assets pack: --code-page takes 932 or 65001\n";
        return kExitUsage;
    }
    options.codePage = uint32_t(std::stoul(codePage));

    const std::string& dir = parsed.positional[0];
    const std::string& archivePath = parsed.positional[1];
    std::optional<int64_t> epoch;
    if (!SourceDateEpoch(&epoch)) {
        io.err << "pitapita-assets pack: SOURCE_DATE_EPOCH must be a number of seconds since 1970\n";
        return kExitUsage;
    }
    ArchiveNode root;
    std::string why;
    if (!ReadFolderTree(dir, &root, &why, epoch)) {
        io.err << "pitapita-assets pack: " << why << "\n";
        return kExitFailure;
    }
    bool showedProgress = false;
    // Called by WriteArchive after each member. It captures locals by reference, so it must not be
    // used after this function returns.
    options.progress = [&](uint64_t done, uint64_t total) {
        // Also keeps the division below from meeting a total of 0.
        if (total < kProgressFrom) return;
        // The carriage return makes each report overwrite the one before, so no line end is
        // printed here.
        io.err << "\rpacking " << (done * 100 / total) << "% (" << Megabytes(done) << " of " << Megabytes(total)
               << ")" << std::flush;
        showedProgress = true;
    };
    // The archive is built here in full before the output path is touched, so when building fails
    // a file already there stays as it was.
    std::vector<uint8_t> archive;
    ArchiveWriteStats stats;
    const bool ok = WriteArchive(root, options, &archive, &stats, &why);
    // Ends the progress line, on failure too, so the next message starts on its own line.
    if (showedProgress) io.err << "\n";
    if (!ok) {
        io.err << "pitapita-assets pack: " << dir << ": " << why << "\n";
        return kExitFailure;
    }
    if (!WriteWholeFile(archivePath, archive.data(), archive.size(), &why)) {
        io.err << "pitapita-assets pack: " << archivePath << ": " << why << "\n";
        return kExitFailure;
    }
    // The folder count leaves out DIR itself. The packed size includes the header and tables, so
    // small inputs can pass 100%: 1000 bytes in a 1200-byte archive print 120.0%. With no content
    // the ratio is given as 100.0 rather than divided by zero.
    char summary[160];
    std::snprintf(summary, sizeof summary, "%llu files in %llu folders: %llu bytes packed into %llu (%.1f%%)\n",
                  static_cast<unsigned long long>(stats.members), static_cast<unsigned long long>(stats.directories),
                  static_cast<unsigned long long>(stats.contentBytes),
                  static_cast<unsigned long long>(stats.archiveBytes),
                  stats.contentBytes ? 100.0 * double(stats.archiveBytes) / double(stats.contentBytes) : 100.0);
    io.out << summary;
    return kExitOk;
}

}  // namespace tools
