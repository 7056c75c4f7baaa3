#include "ranking/ranking_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ranking/ranking_format.h"

namespace {

std::string Why(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Writes and syncs the whole text into a new file at tempPath.
bool WriteSynced(const std::string& tempPath, const std::string& text, std::string* why) {
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *why = Why("cannot create", tempPath, errno);
        return false;
    }
    FILE* file = ::fdopen(fd, "w");
    if (!file) {
        *why = Why("cannot open", tempPath, errno);
        ::close(fd);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
    if (!ok) *why = Why("cannot write", tempPath, errno);
    if (ok && ::fsync(fd) != 0) {
        *why = Why("cannot sync", tempPath, errno);
        ok = false;
    }
    // A full disk may only show itself when the stream is closed.
    if (std::fclose(file) != 0 && ok) {
        *why = Why("cannot close", tempPath, errno);
        ok = false;
    }
    return ok;
}

}  // namespace

RankingReadStatus ReadRankingFile(const std::string& path, std::string* text, std::string* why) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        const int error = errno;
        *why = Why("cannot open", path, error);
        return error == ENOENT ? RankingReadStatus::Missing : RankingReadStatus::Failed;
    }
    text->assign(kMaxRankingFileBytes, '\0');
    const size_t got = std::fread(text->data(), 1, text->size(), file);
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    text->resize(got);
    if (failed) {
        *why = Why("cannot read", path, error);
        return RankingReadStatus::Failed;
    }
    return RankingReadStatus::Ok;
}

bool SaveRankingFile(const std::string& path, const RankingTableData& table, std::string* why) {
    const std::string tempPath = path + ".new";
    if (!WriteSynced(tempPath, FormatRanking(table), why)) {
        ::unlink(tempPath.c_str());
        return false;
    }
    if (std::rename(tempPath.c_str(), path.c_str()) != 0) {
        *why = Why("cannot replace", path, errno);
        ::unlink(tempPath.c_str());
        return false;
    }
    // Without this the rename itself may not survive a power cut. The new file
    // is in place either way, so a folder that cannot be synced is no failure.
    const std::string folder = FolderOf(path);
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}
