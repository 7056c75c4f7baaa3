// Any bytes as a resource archive: opened with whichever of the seeds' keys
// fits, then every member looked up by its path, read whole and read again
// in pieces with seeks.
#include <cstdint>
#include <string>
#include <vector>

#include "assets/archive_member.h"
#include "assets/resource_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    // A short key is filled from the default key text; the last is UTF-8.
    std::shared_ptr<const assets::ResourceArchive> archive;
    for (const char* key : {"fuzz_key_01.png", "ab", "\xE3\x81\xB4\xE3\x81\x9F_key"}) {
        archive = assets::ResourceArchive::Open(assets::ArchiveSourceFromMemory(std::vector<uint8_t>(data, data + size)),
                                                key, "pitapita", &why);
        if (archive) break;
    }
    if (!archive) return 0;
    for (const assets::ArchiveItem& item : archive->items()) {
        std::string path(item.upperName);
        for (int d = item.parent; d > 0; d = archive->directories()[d].parent)
            path = std::string(archive->items()[archive->directories()[d].item].upperName) + "/" + path;
        if (item.entry.IsDirectory()) {
            archive->FindDirectory(path);
            continue;
        }
        const assets::ArchiveItem* found = archive->FindMember(path);
        if (!found) continue;
        std::unique_ptr<assets::ArchiveMember> member = assets::ArchiveMember::Open(archive, *found, &why);
        if (!member) continue;
        std::vector<uint8_t> content(member->Size());
        if (member->Read(content.data(), content.size()) != int64_t(content.size())) __builtin_trap();
        uint8_t piece[7];
        member->Seek(-3, 2);
        while (member->Read(piece, sizeof piece) > 0) {
        }
        if (!member->Eof()) __builtin_trap();
    }
    return 0;
}
