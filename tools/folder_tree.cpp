/*
 * Turns a folder on disk into a tree of nodes held in memory, file contents included.
 * ReadFolderTree marks the root as a directory and hands it to ReadFolder, which calls itself for
 * each subfolder and moves each finished child into its parent. The first error ends the whole
 * walk, leaving the root with the children added so far. SourceDateEpoch reads the optional time
 * cap that a caller can pass in as latest.
 */
#include "tools/folder_tree.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/file_io.h"

namespace tools {
namespace {

uint64_t StoredTime(const struct timespec& time, std::optional<int64_t> latest) {
    // The test is >= because equal seconds can still carry a fraction: with latest 100, a time of
    // 100.5 s is stored as 100.0.
    if (latest && time.tv_sec >= *latest) return FileTimeOfUnix(*latest, 0);
    return FileTimeOfUnix(time.tv_sec, time.tv_nsec);
}

bool ReadFolder(const std::string& dir, ArchiveNode* node, int depth, std::string* why,
                std::optional<int64_t> latest) {
    // stat follows symbolic links, so a link back to a parent folder would otherwise recurse
    // without end.
    if (depth > 64) {
        *why = dir + ": folders nest too deeply";
        return false;
    }
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        *why = dir + ": " + std::strerror(errno);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    ::closedir(d);
    // readdir gives names in no fixed order; sorting makes the order of children repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = dir + "/" + name;
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) {
            *why = path + ": " + std::strerror(errno);
            return false;
        }
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
        ArchiveNode child;
        child.name = name;
        child.createTime = StoredTime(st.st_ctim, latest);
        child.writeTime = child.otherTime = StoredTime(st.st_mtim, latest);
        if (S_ISDIR(st.st_mode)) {
            child.directory = true;
            if (!ReadFolder(path, &child, depth + 1, why, latest)) return false;
        } else if (!ReadWholeFile(path, &child.content, why)) {
            *why = path + ": " + *why;
            return false;
        }
        node->children.push_back(std::move(child));
    }
    return true;
}

}  // namespace

bool ReadFolderTree(const std::string& dir, ArchiveNode* root, std::string* why, std::optional<int64_t> latest) {
    root->directory = true;
    return ReadFolder(dir, root, 0, why, latest);
}

bool SourceDateEpoch(std::optional<int64_t>* epoch) {
    epoch->reset();
    const char* text = std::getenv("SOURCE_DATE_EPOCH");
    if (!text) return true;
    // Up to 12 digits: years far beyond any file time, and no overflow below.
    const size_t length = std::strlen(text);
    // strtoll alone would take "-5" or " 7" and read "12x" as 12, so anything but digits is
    // refused first.
    if (length == 0 || length > 12 || std::strspn(text, "0123456789") != length) return false;
    *epoch = std::strtoll(text, nullptr, 10);
    return true;
}

}  // namespace tools
