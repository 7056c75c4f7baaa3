/*
 * Walks a folder depth first and builds one ArchiveNode per file or folder, with names, times and
 * file contents held in memory. The outer function marks the root as a folder and starts the
 * recursion at depth 0; each level fills a child completely before moving it into its parent. The
 * first error ends the whole walk and leaves *root partly filled.
 */
#include "tools/folder_tree.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tools/file_io.h"

namespace tools {
namespace {

bool ReadFolder(const std::string& dir, ArchiveNode* node, int depth, std::string* why) {
    // The root is depth 0, so folders 64 levels below it are still read and the next level fails,
    // which bounds the recursion.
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
    // readdir gives names in no fixed order; sorting by byte value makes the tree's order
    // repeatable.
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
        child.createTime = FileTimeOfUnix(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
        child.writeTime = child.otherTime = FileTimeOfUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        if (S_ISDIR(st.st_mode)) {
            child.directory = true;
            if (!ReadFolder(path, &child, depth + 1, why)) return false;
        } else if (!ReadWholeFile(path, &child.content, why)) {
            *why = path + ": " + *why;
            return false;
        }
        node->children.push_back(std::move(child));
    }
    return true;
}

}  // namespace

bool ReadFolderTree(const std::string& dir, ArchiveNode* root, std::string* why) {
    root->directory = true;
    return ReadFolder(dir, root, 0, why);
}

}  // namespace tools
