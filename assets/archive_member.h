// One member of a resource archive opened for reading. A packed member is
// decoded whole when opened; an unpacked one is read from the archive file
// and unscrambled in place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/resource_archive.h"

namespace assets {

class ArchiveMember final {
public:
    // Opens a member of the archive (decoding it when packed); null and *why on failure.
    static std::unique_ptr<ArchiveMember> Open(std::shared_ptr<const ResourceArchive> archive,
                                               const ArchiveItem& item, std::string* why);

    uint64_t Size() const { return item_->entry.dataSize; }
    uint64_t Tell() const { return position_; }
    bool Eof() const { return eof_; }
    // origin 1 is from the current position, 2 from the end, anything else
    // from the start; the position is clamped to 0..Size() and the end flag cleared.
    void Seek(int64_t offset, int origin);
    // Reads up to size bytes; at the end sets the end flag and returns 0.
    // Returns -1 when the archive file cannot be read.
    int64_t Read(void* buffer, uint64_t size);

private:
    ArchiveMember() = default;

    std::shared_ptr<const ResourceArchive> archive_;
    const ArchiveItem* item_ = nullptr;
    ArchiveKey key_{};
    bool packed_ = false;
    std::vector<uint8_t> content_;
    uint64_t position_ = 0;
    bool eof_ = false;
};

}  // namespace assets
