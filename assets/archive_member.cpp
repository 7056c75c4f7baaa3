/*
 * Gives one archive member a seekable read position: packed content is decoded whole in Open and
 * copied from memory, while unpacked content is read from the archive on each Read.
 */
#include "assets/archive_member.h"

#include <algorithm>
#include <cstring>

namespace assets {

std::unique_ptr<ArchiveMember> ArchiveMember::Open(std::shared_ptr<const ResourceArchive> archive,
                                                   const ArchiveItem& item, std::string* why) {
    std::unique_ptr<ArchiveMember> member(new ArchiveMember);
    member->item_ = &item;
    if (archive->Scrambled()) member->key_ = archive->MemberKey(item);
    member->packed_ = item.entry.lzSize != kNotPresent || item.entry.huffmanSize != kNotPresent;
    if (member->packed_ && !archive->DecodeContent(item, member->key_, &member->content_, why)) return nullptr;
    // Moved last, since the key and decoding steps above still use archive.
    member->archive_ = std::move(archive);
    return member;
}

void ArchiveMember::Seek(int64_t offset, int origin) {
    int64_t base = 0;
    if (origin == 1) base = int64_t(position_);
    if (origin == 2) base = int64_t(Size());
    int64_t target;
    // On overflow the target goes to the nearer end, as out-of-range targets do below: with size
    // 100, offset -30 from the end gives 70 and +10 gives 100.
    if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : int64_t(Size());
    position_ = target < 0 ? 0 : std::min<uint64_t>(uint64_t(target), Size());
    eof_ = false;
}

int64_t ArchiveMember::Read(void* buffer, uint64_t size) {
    if (eof_) return 0;
    // Only a read starting at the end sets eof_; one that just reaches it doesn't.
    if (position_ == Size()) {
        eof_ = true;
        return 0;
    }
    const uint64_t n = std::min(size, Size() - position_);
    if (packed_) {
        std::memcpy(buffer, content_.data() + position_, n);
    } else {
        if (!archive_->ReadRun(*item_, position_, buffer, n)) return -1;
        // The phase counts from dataSize, so any position can be unscrambled alone: dataSize 10 at
        // position 4 starts with key_[0].
        if (archive_->Scrambled())
            ScrambleBytes(static_cast<uint8_t*>(buffer), n, key_, item_->entry.dataSize + position_);
    }
    position_ += n;
    eof_ = false;
    return int64_t(n);
}

}  // namespace assets
