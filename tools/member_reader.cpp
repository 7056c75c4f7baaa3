/*
 * Opens a member through the session's file layer, reads it in one call and closes the handle on
 * each path before returning.
 */
#include "tools/member_reader.h"

namespace tools {

bool ReadArchiveMember(ArchiveSession& session, const std::string& inArchivePath, std::vector<uint8_t>* bytes,
                       std::string* why) {
    assets::ArchiveFileSystem& files = session.files();
    const assets::FileHandle handle = files.Open(session.PathOf(inArchivePath));
    if (handle == assets::kNoFile || files.IsArchive(handle) != 1) {
        // A handle that opened but that IsArchive does not confirm counts as missing, yet still
        // has to be closed.
        if (handle != assets::kNoFile) files.Close(handle);
        *why = "no member " + inArchivePath + " in the archive (or it is damaged)";
        return false;
    }
    // From here *bytes is overwritten even if the read falls short.
    bytes->resize(size_t(files.Size(handle)));
    const int64_t got = files.Read(bytes->data(), 1, bytes->size(), handle);
    files.Close(handle);
    if (got != int64_t(bytes->size())) {
        *why = "cannot read the member " + inArchivePath;
        return false;
    }
    return true;
}

}  // namespace tools
