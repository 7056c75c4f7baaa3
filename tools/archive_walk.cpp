/*
 * Lists an archive folder by folder, depth first, handing each entry to the visitor. WalkArchive
 * starts at the root with an empty path, and WalkFolder calls itself for each directory it meets.
 * The first false, from a check or from the visitor, ends the whole walk; a visitor that stops it
 * fills in *why itself, since nothing is written there for it.
 */
#include "tools/archive_walk.h"

namespace tools {
namespace {

bool SafeName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

bool WalkFolder(ArchiveSession& session, const std::string& folder, int depth,
                const std::function<bool(const std::string&, const assets::FindRecord&)>& visit, std::string* why) {
    if (depth > assets::kMaxDirectoryDepth) {
        *why = "folders nest too deeply";
        return false;
    }
    assets::ArchiveFileSystem& files = session.files();
    assets::FindRecord record;
    const int find = files.FindFirst(session.PathOf(folder.empty() ? "*" : folder + "/*"), &record);
    if (find < 0) return true;  // an empty folder lists nothing, not even "."
    std::vector<assets::FindRecord> records;
    // The whole listing is taken and its handle closed before any visit or recursion, so the walk
    // never has two searches open at once, however deep the folders nest.
    do {
        if (record.name != "." && record.name != "..") records.push_back(record);
    } while (files.FindNext(find, &record) == 0);
    files.FindClose(find);
    for (const assets::FindRecord& r : records) {
        if (!r.fromArchive) {
            *why = "cannot list the archive's folder " + folder;
            return false;
        }
        if (!SafeName(r.name)) {
            *why = "the archive holds an unsafe name \"" + r.name + "\"";
            return false;
        }
        const std::string path = folder.empty() ? r.name : folder + "/" + r.name;
        if (!visit(path, r)) return false;
        if (r.directory && !WalkFolder(session, path, depth + 1, visit, why)) return false;
    }
    return true;
}

}  // namespace

bool WalkArchive(ArchiveSession& session,
                 const std::function<bool(const std::string& path, const assets::FindRecord& record)>& visit,
                 std::string* why) {
    return WalkFolder(session, "", 0, visit, why);
}

}  // namespace tools
