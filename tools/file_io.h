// Whole-file reads and writes for the tools; writes go to a temporary file
// renamed into place, so a failed write never leaves half a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* why);
bool WriteWholeFile(const std::string& path, const uint8_t* data, size_t size, std::string* why);
// Makes a folder and its parents; false with *why on failure.
bool MakeFolders(const std::string& path, std::string* why);

}  // namespace tools
