// Opens an archive for the list, extract and cat subcommands: checks it (so
// a damaged one gives a clear message) and sets up the game's file layer so
// members are found by the game's own rules.
#pragma once

#include <memory>
#include <string>

#include "assets/archive_file_system.h"
#include "tools/command_args.h"

namespace tools {

class ArchiveSession {
public:
    // False with a message on err when the archive cannot be used.
    bool Open(const std::string& archivePath, const ParsedArgs& args, const char* command, std::ostream& err);
    assets::ArchiveFileSystem& files() { return files_; }
    // The path of an in-archive path as the file layer takes it.
    std::string PathOf(const std::string& inArchivePath) const { return prefix_ + "/" + inArchivePath; }

private:
    assets::ArchiveFileSystem files_;
    std::string prefix_;  // the archive's path without ".extension"
};

}  // namespace tools
