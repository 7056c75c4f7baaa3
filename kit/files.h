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
};

// Replaces the layer in use (the loose-file layer is installed at start).
void InstallFileLayer(std::unique_ptr<FileLayer> layer);
FileLayer& CurrentFileLayer();

// Installs the archive-aware layer once (later calls do nothing). KitInit
// calls it; so does SetArchiveExtension, so the setting works before KitInit.
void InstallArchiveFileLayer();
// Closes every resource archive that has no open member (KitShutdown).
void CloseUnusedArchives();

// Reads through the current layer; logs the reason on failure.
bool ReadFile(const char* path, std::vector<uint8_t>* out);

// Finds a loose file whatever the letter case of each path component on disk
// ('\\' or '/' between components). Empty when there is none.
std::string ResolveLoosePath(const std::string& path);

}  // namespace kit
