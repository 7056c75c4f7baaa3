/*
 * Walks the archive and recreates it under the output folder. For each entry the callback makes a
 * folder or reads and writes one member, relying on the walk to give a folder before its contents
 * so that the target's parent exists. All steps report through the one why string, and the first
 * failure ends the walk, leaving what was already written.
 */
#include "tools/archive_walk.h"
#include "tools/asset_commands.h"
#include "tools/file_io.h"
#include "tools/member_reader.h"

namespace tools {

int RunExtractCommand(const std::vector<std::string>& args, CommandIo& io) {
    ParsedArgs parsed;
    if (!ParseCommandArgs(args, ArchiveKeyOptions(), 2, 2, "extract", &parsed, io.err)) return kExitUsage;
    if (parsed.help) {
        io.out << "usage: pitapita-assets extract ARCHIVE OUTDIR [--key KEY | --no-key] [--default-key TEXT]\n"
                  "Writes every member into OUTDIR, in the folders the archive stores.\n"
               << kArchiveKeyHelp;
        return kExitOk;
    }
    const std::string& archive = parsed.positional[0];
    const std::string& outDir = parsed.positional[1];
    ArchiveSession session;
    if (!session.Open(archive, parsed, "extract", io.err)) return kExitFailure;
    std::string why;
    // Made only once the archive has opened, so an archive that cannot be used leaves no empty
    // folder behind.
    if (!MakeFolders(outDir, &why)) {
        io.err << "pitapita-assets extract: " << why << "\n";
        return kExitFailure;
    }
    uint64_t members = 0;
    const bool ok = WalkArchive(
        session,
        [&](const std::string& path, const assets::FindRecord& r) {
            const std::string target = outDir + "/" + path;
            if (r.directory) return MakeFolders(target, &why);
            std::vector<uint8_t> bytes;
            if (!ReadArchiveMember(session, path, &bytes, &why)) return false;
            if (!WriteWholeFile(target, bytes.data(), bytes.size(), &why)) {
                why = target + ": " + why;
                return false;
            }
            // Folders have returned above, so this counts files only.
            ++members;
            return true;
        },
        &why);
    if (!ok) {
        io.err << "pitapita-assets extract: " << archive << ": " << why << "\n";
        return kExitFailure;
    }
    io.err << "extracted " << members << " members into " << outDir << "\n";
    return kExitOk;
}

}  // namespace tools
