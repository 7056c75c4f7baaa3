#include "ranking/ranking_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

// A name that may only ever be a file this save makes: whatever is there (a
// leftover of a killed save, or a symbolic link that would send the write
// elsewhere) goes first, and the open refuses anything that appears meanwhile.
int CreateFresh(const std::string& path, bool removeOld) {
    if (removeOld) ::unlink(path.c_str());
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

bool WriteAllTo(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Syncs and closes fd; a full disk may only show itself at the close.
bool SyncAndClose(int fd, const std::string& path, std::string* why) {
    bool ok = true;
    if (::fsync(fd) != 0) {
        *why = Why("cannot sync", path, errno);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        *why = Why("cannot close", path, errno);
        ok = false;
    }
    return ok;
}

// Writes and syncs the whole text into a new file at tempPath.
bool WriteSynced(const std::string& tempPath, const std::string& text, std::string* why) {
    const int fd = CreateFresh(tempPath, true);
    if (fd < 0) {
        *why = Why("cannot create", tempPath, errno);
        return false;
    }
    if (!WriteAllTo(fd, text.data(), text.size())) {
        *why = Why("cannot write", tempPath, errno);
        ::close(fd);
        return false;
    }
    return SyncAndClose(fd, tempPath, why);
}

// Copies the file at path, byte for byte, to the first free backup name.
bool KeepBackup(const std::string& path, std::string* backup, std::string* why) {
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *why = Why("cannot open", path, errno);
        return false;
    }
    int out = -1;
    for (int n = 1; n <= 999 && out < 0; ++n) {
        *backup = path + ".bak" + (n == 1 ? "" : std::to_string(n));
        out = CreateFresh(*backup, false);
        if (out < 0 && errno != EEXIST) break;
    }
    if (out < 0) {
        *why = Why("cannot create", *backup, errno);
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            *why = Why("cannot read", path, errno);
            ok = false;
            break;
        }
        if (got == 0) break;
        if (!WriteAllTo(out, buffer, static_cast<size_t>(got))) {
            *why = Why("cannot write", *backup, errno);
            ok = false;
            break;
        }
    }
    ::close(in);
    if (ok) {
        ok = SyncAndClose(out, *backup, why);
    } else {
        ::close(out);
    }
    if (!ok) ::unlink(backup->c_str());
    return ok;
}

}  // namespace

RankingReadStatus ReadRankingFile(const std::string& path, ParsedRanking* parsed, std::string* why) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        const int error = errno;
        *why = Why("cannot open", path, error);
        return error == ENOENT ? RankingReadStatus::Missing : RankingReadStatus::Failed;
    }
    RankingReader reader;
    char buffer[65536];
    while (!reader.Done()) {
        const size_t got = std::fread(buffer, 1, sizeof buffer, file);
        reader.Feed(std::string_view(buffer, got));
        if (got < sizeof buffer) break;
    }
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) {
        *why = Why("cannot read", path, error);
        return RankingReadStatus::Failed;
    }
    *parsed = reader.Finish();
    return RankingReadStatus::Ok;
}

bool SaveRankingFile(const std::string& path, const RankingTableData& table, bool keepOld, std::string* why,
                     std::vector<std::string>* notes) {
    const std::string tempPath = path + ".new";
    if (!WriteSynced(tempPath, FormatRanking(table), why)) {
        ::unlink(tempPath.c_str());
        return false;
    }
    if (keepOld) {
        std::string backup;
        if (!KeepBackup(path, &backup, why)) {
            ::unlink(tempPath.c_str());
            return false;
        }
        notes->push_back("kept the old " + path + " as " + backup);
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
    if (dirFd < 0) {
        notes->push_back(Why("cannot open the folder to sync it,", folder, errno));
    } else {
        if (::fsync(dirFd) != 0) notes->push_back(Why("cannot sync the folder", folder, errno));
        ::close(dirFd);
    }
    return true;
}
