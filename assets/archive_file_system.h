// The archive-aware file operations: a path is looked for inside the first
// archive named after one of its folders (Resource/... in Resource.resource),
// then as a loose file. Keeps the registry of open archives, the last-archive
// memory and the table of open files.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "assets/archive_member.h"
#include "assets/resource_archive.h"

namespace assets {

// An open file's handle: its slot with the top four bits set; 0 is none.
using FileHandle = uint32_t;
constexpr FileHandle kNoFile = 0;
constexpr int kMaxOpenFiles = 32768;
constexpr size_t kMaxArchives = 4096;

// One entry of a listing.
struct FindRecord {
    std::string name;  // UTF-8, letter case as stored
    bool directory = false;
    uint64_t size = 0;
    uint64_t packedSize = 0;  // the stored run in an archive; the size for a loose file
    std::tm createTime{};     // local calendar time
    std::tm writeTime{};
    bool fromArchive = false;  // false: a loose folder was listed
};

class ArchiveFileSystem final {
public:
    ArchiveFileSystem();
    ~ArchiveFileSystem();

    // The extension archives are looked for under (without the dot), read at every open.
    void SetExtension(std::string extension);
    // The key text, read when an archive is first opened; nullopt: the default key text.
    void SetKeyText(std::optional<std::string> keyText);
    void SetDefaultKeyText(std::string text);

    FileHandle Open(const std::string& path);
    // What Open(path) would read, told apart without reading it: the open
    // archive and member, and the loose file a damaged member would give way
    // to (see kit::FileStamp). Empty when there is neither.
    std::string Stamp(const std::string& path);
    int Close(FileHandle handle);  // 0, or -1 for a handle that holds no file
    int64_t Tell(FileHandle handle);
    // origin 0 from the start, 1 from the current position, 2 from the end; 0 or -1.
    int Seek(FileHandle handle, int64_t offset, int origin);
    // Returns the number of whole elements read, or -1 for a bad handle or a read error.
    int64_t Read(void* buffer, size_t elementSize, size_t count, FileHandle handle);
    int Eof(FileHandle handle);        // -1 once a read hit the end, else 0
    int IsArchive(FileHandle handle);  // 1 member, 0 loose file, -1 no file
    int64_t Size(FileHandle handle);   // the whole size, or -1

    // Lists a folder or an archive directory; pattern's last name may hold '*' and '?'.
    // Returns a listing handle, or -1 when nothing matches.
    int FindFirst(const std::string& pattern, FindRecord* record);
    int FindNext(int findHandle, FindRecord* record);  // 0, or -1 after the last
    int FindClose(int findHandle);

    // Closes every archive that has no open member.
    void CloseUnusedArchives();
    // Archive files tried by the path walk so far (tests check the memory with it).
    uint64_t archiveProbes() const { return archiveProbes_; }

private:
    struct OpenFile;
    struct Listing;
    struct FoundArchive {
        std::shared_ptr<const ResourceArchive> archive;
        std::string inArchivePath;  // in the archive's code page
    };

    struct FoundMember {
        std::shared_ptr<const ResourceArchive> archive;
        const ArchiveItem* item;  // in the archive
    };

    std::optional<FoundArchive> FindArchiveFor(const std::string& fullPath);
    // The archive member a game path names, if any.
    std::optional<FoundMember> FindMemberFor(const std::string& path);
    std::shared_ptr<const ResourceArchive> OpenRegistered(const std::string& upperPath, const std::string& realPath);
    std::shared_ptr<const ResourceArchive> TryArchive(const std::string& prefix);
    OpenFile* Slot(FileHandle handle);
    void CloseUnusedArchivesLocked();
    bool ListArchiveDirectory(const ResourceArchive& archive, const std::string& inArchivePattern,
                              std::vector<FindRecord>* records);

    std::mutex mutex_;
    std::string extension_ = "arc";
    std::optional<std::string> keyText_;
    std::string defaultKeyText_;
    std::map<std::string, std::shared_ptr<const ResourceArchive>> registry_;  // by upper-case path
    std::map<const ResourceArchive*, std::string> identities_;  // each registered archive's file, size and time
    std::set<std::string> refused_;  // archive files found damaged, by path, size and time
    std::string lastPrefix_;         // upper-case full path of the last archive's folder
    std::string lastArchive_;        // its registry key
    std::string lastArchiveReal_;    // its file
    int lowestFreeSlot_ = 0;
    std::vector<std::unique_ptr<OpenFile>> slots_;
    std::vector<std::unique_ptr<Listing>> listings_;
    uint64_t archiveProbes_ = 0;
};

// The absolute form of a path against the current directory, with '/'
// between names and "." and ".." resolved.
std::string FullPath(const std::string& path);

}  // namespace assets
