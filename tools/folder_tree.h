// Reads a folder on disk into the archive writer's tree of nodes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/archive_writer.h"

namespace tools {

// Reads every file and folder under dir (symbolic links followed, other
// special files skipped); false with *why on a read error. With latest (Unix
// seconds), no stored time is later than it, as SOURCE_DATE_EPOCH asks.
bool ReadFolderTree(const std::string& dir, ArchiveNode* root, std::string* why,
                    std::optional<int64_t> latest = std::nullopt);

// SOURCE_DATE_EPOCH's value: nullopt in *epoch when unset; false when it is
// not a count of seconds.
bool SourceDateEpoch(std::optional<int64_t>* epoch);

}  // namespace tools
