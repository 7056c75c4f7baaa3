// Reads a folder on disk into the archive writer's tree of nodes.
#pragma once

#include <string>

#include "tools/archive_writer.h"

namespace tools {

// Reads every file and folder under dir (symbolic links followed, other
// special files skipped); false with *why on a read error.
bool ReadFolderTree(const std::string& dir, ArchiveNode* root, std::string* why);

}  // namespace tools
