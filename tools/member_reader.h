// Reads one member of an opened archive whole, through the file layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/archive_session.h"

namespace tools {

// False with *why when the path names no member or the member is damaged.
bool ReadArchiveMember(ArchiveSession& session, const std::string& inArchivePath, std::vector<uint8_t>* bytes,
                       std::string* why);

}  // namespace tools
