/*
 * Opens the archive, reads one member wholly into memory and writes its raw bytes to the output,
 * so no member bytes have been written if opening or reading fails. Messages go to err, which
 * keeps the output pure member data.
 */
#include "tools/asset_commands.h"
#include "tools/member_reader.h"

namespace tools {

int RunCatCommand(const std::vector<std::string>& args, CommandIo& io) {
    ParsedArgs parsed;
    if (!ParseCommandArgs(args, ArchiveKeyOptions(), 2, 2, "cat", &parsed, io.err)) return kExitUsage;
    if (parsed.help) {
        io.out << "usage: pitapita-assets cat ARCHIVE PATH [--key KEY | --no-key] [--default-key TEXT]\n"
                  "Writes one member's bytes to standard output. PATH is found as the game finds it:\n"
                  "letter case ignored, '/' or '\\' between names.\n"
               << kArchiveKeyHelp;
        return kExitOk;
    }
    ArchiveSession session;
    if (!session.Open(parsed.positional[0], parsed, "cat", io.err)) return kExitFailure;
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadArchiveMember(session, parsed.positional[1], &bytes, &why)) {
        io.err << "pitapita-assets cat: " << parsed.positional[0] << ": " << why << "\n";
        return kExitFailure;
    }
    io.out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Flushing first brings out a write error still hidden in the buffer, such as a full disk, so
    // the test below can see it.
    io.out.flush();
    if (!io.out) {
        io.err << "pitapita-assets cat: cannot write to standard output\n";
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace tools
