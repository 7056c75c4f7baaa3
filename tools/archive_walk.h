// Visits every entry of an opened archive through the file layer's listing.
#pragma once

#include <functional>
#include <string>

#include "tools/archive_session.h"

namespace tools {

// Calls visit(in-archive path with '/', record) for every entry, folders
// before their contents; false with *why when a listing fails or a stored
// name could escape its folder.
bool WalkArchive(ArchiveSession& session,
                 const std::function<bool(const std::string& path, const assets::FindRecord& record)>& visit,
                 std::string* why);

}  // namespace tools
