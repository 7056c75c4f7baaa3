// The kit's file layer. Every load of the kit (images, sounds, fonts) reads
// through ReadFile, so the resource archive can stand in for loose files
// without touching the callers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class FileLayer {
public:
    virtual ~FileLayer() = default;
    // Reads the whole file named by a game path (either slash, any letter case).
    // On failure returns false and says why in *why.
    virtual bool ReadAll(const std::string& path, std::vector<uint8_t>* out, std::string* why) = 0;
    // What the file a game path names is, without reading it (see FileStamp);
    // empty when the layer cannot tell, or there is no such file.
    virtual std::string Stamp(const std::string& /*path*/) { return {}; }
    // Lets go of what it holds open for no file open now (KitShutdown).
    virtual void CloseUnused() {}
};

// Replaces the layer in use (the loose-file layer is installed at start);
// the program installs its own before KitInit.
void InstallFileLayer(std::unique_ptr<FileLayer> layer);
FileLayer& CurrentFileLayer();

// Reads through the current layer; logs the reason on failure.
bool ReadFile(const char* path, std::vector<uint8_t>* out);

// A stamp changes whenever the file it is taken from may have: it names the
// file's place, inode, size and change times, so a load can find what it made
// from the same file before without reading megabytes again. A file changed
// in the last few seconds has none (empty), so a rewrite within one tick of a
// coarse file system clock cannot pass for the file it replaced; such a file
// is read and compared whole, as any file without a stamp.
std::string FileStamp(const char* path);
// The stamp of the loose file at a real path (found by ResolveLoosePath); empty without one.
std::string LooseFileStamp(const std::string& realPath);
// The same without the age rule: what the file is now, fresh or not.
std::string LooseFileIdentity(const std::string& realPath);
// How long a changed file goes without a stamp; tests shorten it.
constexpr double kDefaultFreshFileSeconds = 3.0;
void SetFreshFileSeconds(double seconds);

// Files read through the layer so far, for tests.
size_t FilesRead();
void CountFileRead();

// Finds a loose file whatever the letter case of each path component on disk
// ('\\' or '/' between components). Empty when there is none.
std::string ResolveLoosePath(const std::string& path);

}  // namespace kit
