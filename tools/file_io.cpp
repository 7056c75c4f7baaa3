/*
 * Reads and writes whole files and creates folders over stdio and POSIX calls; each function
 * returns false on failure with a reason in *why. WriteWholeFile fills a temporary file and
 * renames it, so the target path never shows half-written contents.
 */
#include "tools/file_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tools {

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* why) {
    FILE* f = std::fopen(path.c_str(), "rb");
    struct stat st;
    // fopen can open a folder for reading, so the type is checked here. Until this passes, *bytes
    // is left as it was.
    if (!f || ::fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        *why = f ? "is a folder" : std::strerror(errno);
        if (f) std::fclose(f);
        return false;
    }
    bytes->clear();
    uint8_t buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) *why = "read error";
    return !failed;
}

bool WriteWholeFile(const std::string& path, const uint8_t* data, size_t size, std::string* why) {
    // Lies beside the target so that the rename stays in one folder; the process id keeps two
    // running processes from sharing the name.
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        *why = std::strerror(errno);
        return false;
    }
    bool ok = (size == 0 || std::fwrite(data, 1, size, f) == size) && std::fflush(f) == 0;
    if (!ok) *why = std::strerror(errno);
    // Closes in every case, but keeps the first error's text if there is one.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        *why = std::strerror(errno);
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        *why = std::strerror(errno);
    }
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

bool MakeFolders(const std::string& path, std::string* why) {
    // Starting at 1 skips a leading slash. "a/b/c" makes "a", then "a/b", then the whole path once
    // no slash is left.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            *why = part + ": " + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos) break;
    }
    // EEXIST above also covers a plain file of that name, so this confirms that the path is a
    // folder.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *why = path + ": not a folder";
        return false;
    }
    return true;
}

}  // namespace tools
