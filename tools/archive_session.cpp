/*
 * Opens an asset archive for a command and prepares the session's file access from its path and
 * key texts. The name is checked first, then the archive is opened once as a trial, and only then
 * are the session's members set.
 */
#include "tools/archive_session.h"

namespace tools {

bool ArchiveSession::Open(const std::string& archivePath, const ParsedArgs& args, const char* command,
                          std::ostream& err) {
    const std::string where = std::string("pitapita-assets ") + command + ": " + archivePath + ": ";
    const size_t slash = archivePath.find_last_of('/');
    const size_t dot = archivePath.find_last_of('.');
    // Refuses "data", "a.b/data" (the dot belongs to the folder), "data." and "a/.resource".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == archivePath.size() ||
        dot == (slash == std::string::npos ? 0 : slash + 1)) {
        err << where << "an archive's name needs an extension (like Resource.resource)\n";
        return false;
    }
    std::string why;
    std::unique_ptr<assets::ArchiveSource> source = assets::OpenArchiveFile(archivePath, &why);
    if (!source) {
        err << where << why << "\n";
        return false;
    }
    // Only success matters here, and the opened archive is dropped. A failure leaves the members
    // untouched.
    if (!assets::ResourceArchive::Open(std::move(source), KeyTextOf(args), DefaultKeyTextOf(args), &why)) {
        err << where << why << "\n";
        return false;
    }
    // "data/Resource.resource" splits into "data/Resource" and "resource".
    prefix_ = archivePath.substr(0, dot);
    files_.SetExtension(archivePath.substr(dot + 1));
    files_.SetKeyText(KeyTextOf(args));
    files_.SetDefaultKeyText(DefaultKeyTextOf(args));
    return true;
}

}  // namespace tools
