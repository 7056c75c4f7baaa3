/*
 * Turns game paths into real ones and reads or stamps the files behind them. ReadFile and
 * FileStamp go through whichever layer is installed; the default one first resolves the path on
 * disk, component by component, and then opens the file or describes it from its stat data. The
 * layer, the read counter and the freshness limit are shared by the whole process.
 */
#include "kit/backend.h"
#include "kit/files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "kit/log.h"

namespace kit {
namespace {

// Relaxed order is enough throughout, as no other data is published through this count.
std::atomic<size_t> filesRead{0};

bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Finds one entry of dir whose name equals name ignoring ASCII letter case;
// an exact match wins.
std::string FindEntryIgnoringCase(const std::string& dir, const std::string& name) {
    // The exact name costs one stat, so the directory is scanned only when the case differs. If
    // several entries differ from the name in case alone, the first that readdir returns wins, and
    // that order is not defined.
    std::string exact = Join(dir, name);
    if (Exists(exact)) return exact;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = Join(dir, e->d_name);
            break;
        }
    }
    closedir(d);
    return found;
}

class LooseFileLayer final : public FileLayer {
public:
    bool ReadAll(const std::string& path, std::vector<uint8_t>* out, std::string* why) override {
        std::string real = ResolveLoosePath(path);
        // A directory has to be turned away here because fopen can succeed on one for reading,
        // leaving the failure to show up only in fread.
        if (real.empty() || IsDirectory(real)) {
            *why = "no such file";
            return false;
        }
        FILE* f = std::fopen(real.c_str(), "rb");
        if (!f) {
            *why = std::strerror(errno);
            return false;
        }
        // Counted once the file is open, so a missing file does not add to FilesRead but one that
        // fails midway does.
        CountFileRead();
        out->clear();
        // Sized up front: growing by doubling copies minutes of music
        // several times over in the frame that loads it.
        struct stat st;
        // The size is only a hint: the loop below reads until fread returns 0, so a file that grew
        // or reports no size is still read to its end.
        if (fstat(fileno(f), &st) == 0 && st.st_size > 0) out->reserve(static_cast<size_t>(st.st_size));
        uint8_t buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->insert(out->end(), buffer, buffer + n);
        // fread returns 0 for both end of file and error, so ferror tells them apart, and it must
        // be asked before fclose ends the stream. After a failure *out keeps the bytes read so
        // far.
        bool failed = std::ferror(f) != 0;
        std::fclose(f);
        if (failed) {
            *why = "read error";
            return false;
        }
        return true;
    }

    std::string Stamp(const std::string& path) override { return LooseFileStamp(ResolveLoosePath(path)); }
};

// A local static is built on first use, so the layer is there even for a call made during static
// initialisation.
std::unique_ptr<FileLayer>& Layer() {
    static std::unique_ptr<FileLayer> layer = std::make_unique<LooseFileLayer>();
    return layer;
}

}  // namespace

std::string ResolveLoosePath(const std::string& path) {
    std::string normal = path;
    for (char& c : normal)
        if (c == '\\') c = '/';
    if (normal.empty()) return {};
    // Grows by one real component per round: "Data\Pic.PNG" becomes "data", then "data/pic.png",
    // if those are the names on disk. Empty stands for the working directory.
    std::string current = normal[0] == '/' ? "/" : "";
    size_t pos = 0;
    while (pos <= normal.size()) {
        size_t slash = normal.find('/', pos);
        if (slash == std::string::npos) slash = normal.size();
        std::string part = normal.substr(pos, slash - pos);
        // Steps past the slash; after the last part this is size + 1, which ends the loop. A
        // trailing slash leaves pos equal to size, giving one empty part that is skipped.
        pos = slash + 1;
        if (part.empty() || part == ".") continue;
        // ".." is appended without a lookup, so only named components are checked for existence.
        current = part == ".." ? Join(current, "..") : FindEntryIgnoringCase(current, part);
        if (current.empty()) return {};
    }
    return current;
}

namespace {

std::atomic<double> freshFileSeconds{kDefaultFreshFileSeconds};

std::string IdentityOf(const std::string& realPath, bool evenIfFresh) {
    struct stat st;
    if (realPath.empty() || stat(realPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    if (!evenIfFresh) {
        // The change time cannot be set back, unlike the modification time, so
        // a file changed later than this look always gets another stamp.
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        // The nanosecond difference may be negative and corrects the whole seconds: changed at
        // 10.9 and seen at 13.4 gives 3 - 0.5 = 2.5, still too fresh under the default limit of 3.
        // A change time in the future gives a negative age and so no stamp either.
        const double age = double(now.tv_sec - st.st_ctim.tv_sec) + (now.tv_nsec - st.st_ctim.tv_nsec) / 1e9;
        if (age < freshFileSeconds.load(std::memory_order_relaxed)) return {};
    }
    std::string identity = "file:" + realPath;
    for (auto n : {uint64_t(st.st_dev), uint64_t(st.st_ino), uint64_t(st.st_size), uint64_t(st.st_mtim.tv_sec),
                   uint64_t(st.st_mtim.tv_nsec), uint64_t(st.st_ctim.tv_sec), uint64_t(st.st_ctim.tv_nsec)})
        identity += ":" + std::to_string(n);
    return identity;
}

}  // namespace

std::string LooseFileStamp(const std::string& realPath) { return IdentityOf(realPath, false); }
std::string LooseFileIdentity(const std::string& realPath) { return IdentityOf(realPath, true); }
void SetFreshFileSeconds(double seconds) { freshFileSeconds.store(seconds, std::memory_order_relaxed); }

std::string FileStamp(const char* path) { return path ? CurrentFileLayer().Stamp(path) : std::string(); }

size_t FilesRead() { return filesRead.load(std::memory_order_relaxed); }
void CountFileRead() { filesRead.fetch_add(1, std::memory_order_relaxed); }

// Assigning destroys the previous layer, so a reference obtained earlier from CurrentFileLayer
// must not be used afterwards. Null leaves the current layer in place.
void InstallFileLayer(std::unique_ptr<FileLayer> layer) {
    if (layer) Layer() = std::move(layer);
}

FileLayer& CurrentFileLayer() { return *Layer(); }

bool ReadFile(const char* path, std::vector<uint8_t>* out) {
    // A null path fails without a log line; other failures are logged with the layer's reason.
    if (!path) return false;
    std::string why;
    if (CurrentFileLayer().ReadAll(path, out, &why)) return true;
    Log("cannot read %s: %s", path, why.c_str());
    return false;
}

}  // namespace kit

int KeepSavedFiles() {
    kit::backend::KeepSavedFile();
    return 0;
}
