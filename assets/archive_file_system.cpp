/*
 * Resolves a path to an archive member or a loose file and serves reads, seeks and listings from
 * either. Open makes the path absolute, walks its folders for an archive, looks up the rest inside
 * it, and turns to the loose file when there is no member or it can't be opened. Open archives
 * stay in a registry of shared pointers, and one is closed only while the registry holds the sole
 * reference. A handle encodes a slot number, and the slot owns the open file until Close. The
 * private lookup helpers take no lock themselves and rely on the caller holding mutex_.
 */
#include "assets/archive_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "kit/files.h"
#include "kit/log.h"
#include "kit/text/text_codec.h"

namespace assets {

// After a successful Open either member or fd is in use, not both. size, position and eof serve
// the loose file alone; a member answers for its own.
struct ArchiveFileSystem::OpenFile {
    std::unique_ptr<ArchiveMember> member;  // null for a loose file
    int fd = -1;
    uint64_t size = 0;
    uint64_t position = 0;
    bool eof = false;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

// A snapshot taken by FindFirst. next is the index of the record FindNext hands out, so later
// changes to the folder don't show.
struct ArchiveFileSystem::Listing {
    std::vector<FindRecord> records;
    size_t next = 0;
};

namespace {

// These bits keep slot 0 apart from kNoFile: slot 5 becomes 0xF0000005. Slot numbers stay below
// 32768 and so never reach into them.
constexpr FileHandle kHandleBits = 0xF0000000u;

std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

// '*' matches any run of bytes, '?' any one byte; both sides already upper case.
bool MatchesWildcard(std::string_view name, std::string_view pattern) {
    // starP and starN remember the last '*' and where its run began; each mismatch after it lets
    // that star take one more byte. "A.PNG" against "*.PNG" first fails on 'A', gives it to the
    // star, then matches the rest. Earlier stars need no second try, since they already hold their
    // shortest match.
    size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Anything but trailing stars left in the pattern is a mismatch: "A" matches "A*" but not
    // "A?".
    return p == pattern.size();
}

std::tm LocalTimeOfUnix(int64_t seconds) {
    std::tm tm{};
    const time_t t = time_t(seconds);
    localtime_r(&t, &tm);
    return tm;
}

// Windows file times count 100 ns ticks from 1601-01-01 UTC.
std::tm LocalTimeOfFileTime(uint64_t fileTime) {
    // Ten million ticks make a second and 11644473600 seconds lie between 1601 and 1970, so a file
    // time of 116444736000000000 gives Unix time 0.
    return LocalTimeOfUnix(int64_t(fileTime / 10000000) - 11644473600LL);
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x80; });
}

// An in-archive path as the archive's code page spells it; false when it has no spelling there.
bool ToArchiveCodePage(const std::string& utf8, uint32_t codePage, std::string* out) {
    // Text passes unchanged when it needs no conversion, and also when no converter is known for
    // the code page; the UTF-8 bytes are then looked up as they are.
    if (codePage == kit::kCodePageUtf8 || IsAscii(utf8) || !kit::IconvNameOfCodePage(int(codePage))) {
        *out = utf8;
        return true;
    }
    return kit::EncodeFromUtf8(utf8, int(codePage), out);
}

}  // namespace

// Works on the text alone, so symbolic links are not followed and the path need not exist.
std::string FullPath(const std::string& path) {
    std::string text = path;
    std::replace(text.begin(), text.end(), '\\', '/');
    if (text.empty() || text[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd)) text = std::string(cwd) + "/" + text;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    // Empty names and "." are dropped and ".." removes the name before it: "/a//b/../c" becomes
    // "/a/c". A ".." at the root has nothing to remove, so the result never climbs above "/".
    while (start <= text.size()) {
        size_t slash = text.find('/', start);
        if (slash == std::string::npos) slash = text.size();
        const std::string part = text.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string full;
    for (const std::string& part : parts) full += "/" + part;
    return full.empty() ? "/" : full;
}

ArchiveFileSystem::ArchiveFileSystem() : slots_(kMaxOpenFiles) {}
ArchiveFileSystem::~ArchiveFileSystem() = default;

void ArchiveFileSystem::SetExtension(std::string extension) {
    std::lock_guard<std::mutex> lock(mutex_);
    extension_ = std::move(extension);
}

void ArchiveFileSystem::SetKeyText(std::optional<std::string> keyText) {
    std::lock_guard<std::mutex> lock(mutex_);
    keyText_ = std::move(keyText);
}

void ArchiveFileSystem::SetDefaultKeyText(std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    defaultKeyText_ = std::move(text);
}

// Gives the archive registered under upperPath, or opens realPath and registers it. Null means it
// is no regular file, was refused before, failed to open now, or found no room in the registry.
std::shared_ptr<const ResourceArchive> ArchiveFileSystem::OpenRegistered(const std::string& upperPath,
                                                                         const std::string& realPath) {
    auto it = registry_.find(upperPath);
    if (it != registry_.end()) return it->second;
    struct stat st;
    if (::stat(realPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    const std::string identity = kit::LooseFileIdentity(realPath);
    // The identity changes with the file, so a replaced archive gets a new try, while a damaged
    // one is not parsed and logged again at every open.
    if (refused_.count(identity)) return nullptr;
    std::string why;
    std::unique_ptr<ArchiveSource> source = OpenArchiveFile(realPath, &why);
    std::unique_ptr<ResourceArchive> archive;
    if (source) archive = ResourceArchive::Open(std::move(source), keyText_ ? *keyText_ : defaultKeyText_,
                                                defaultKeyText_, &why);
    if (!archive) {
        kit::Log("resource archive %s passed over: %s", realPath.c_str(), why.c_str());
        refused_.insert(identity);
        return nullptr;
    }
    // Lack of room is not noted in refused_, so the same archive can be tried again once others
    // have been closed.
    if (registry_.size() >= kMaxArchives) {
        CloseUnusedArchivesLocked();
        if (registry_.size() >= kMaxArchives) return nullptr;
    }
    std::shared_ptr<const ResourceArchive> shared = std::move(archive);
    registry_.emplace(upperPath, shared);
    // An archive opened while fresh gives its members no stamps (see kit::FileStamp).
    identities_[shared.get()] = kit::LooseFileStamp(realPath);
    return shared;
}

// With prefix "/game/Data" and extension "arc" the registry key is "/GAME/DATA.ARC". The registry
// is asked first, so an archive already open costs no search on disk.
std::shared_ptr<const ResourceArchive> ArchiveFileSystem::TryArchive(const std::string& prefix) {
    ++archiveProbes_;
    const std::string name = prefix + "." + extension_;
    const std::string upper = UpperAscii(name);
    auto it = registry_.find(upper);
    if (it != registry_.end()) return it->second;
    const std::string real = kit::ResolveLoosePath(name);
    if (real.empty()) return nullptr;
    return OpenRegistered(upper, real);
}

std::optional<ArchiveFileSystem::FoundArchive> ArchiveFileSystem::FindArchiveFor(const std::string& fullPath) {
    const std::string upper = UpperAscii(fullPath);
    // A path below the last archive's folder skips the walk. Testing for '/' right after the
    // prefix keeps "/GAME/DATA2/X" from passing as part of "/GAME/DATA". OpenRegistered opens the
    // archive again if it was closed as unused in between.
    if (!lastPrefix_.empty() && upper.size() > lastPrefix_.size() + 1 &&
        upper.compare(0, lastPrefix_.size(), lastPrefix_) == 0 && upper[lastPrefix_.size()] == '/') {
        std::shared_ptr<const ResourceArchive> archive = OpenRegistered(lastArchive_, lastArchiveReal_);
        if (!archive) return std::nullopt;
        // UpperAscii keeps the length, so the prefix size also fits fullPath, whose own letter
        // case is passed on.
        return FoundArchive{archive, fullPath.substr(lastPrefix_.size() + 1)};
    }
    // Every folder on the path, outermost first; the file name is never an archive name.
    for (size_t slash = fullPath.find('/', 1); slash != std::string::npos; slash = fullPath.find('/', slash + 1)) {
        // For "/game/Data/img/a.png" the prefixes are "/game", "/game/Data" and "/game/Data/img";
        // the first with a usable archive ends the walk.
        const std::string prefix = fullPath.substr(0, slash);
        std::shared_ptr<const ResourceArchive> archive = TryArchive(prefix);
        if (!archive) continue;
        lastPrefix_ = UpperAscii(prefix);
        lastArchive_ = UpperAscii(prefix + "." + extension_);
        lastArchiveReal_ = kit::ResolveLoosePath(prefix + "." + extension_);
        return FoundArchive{archive, fullPath.substr(slash + 1)};
    }
    return std::nullopt;
}

// Only one archive is asked. If it lacks the member, archives deeper on the path are not tried and
// the caller goes on to the loose file.
std::optional<ArchiveFileSystem::FoundMember> ArchiveFileSystem::FindMemberFor(const std::string& path) {
    std::optional<FoundArchive> found = FindArchiveFor(FullPath(path));
    if (!found) return std::nullopt;
    std::string inArchive;
    if (!ToArchiveCodePage(found->inArchivePath, found->archive->codePage(), &inArchive)) return std::nullopt;
    const ArchiveItem* item = found->archive->FindMember(inArchive);
    if (!item) return std::nullopt;
    // The shared pointer travels with item, which points into the archive and would dangle if the
    // archive were closed.
    return FoundMember{std::move(found->archive), item};
}

void ArchiveFileSystem::CloseUnusedArchivesLocked() {
    for (auto it = registry_.begin(); it != registry_.end();) {
        // A count of 1 means registry_ alone holds the archive. mutex_ must be held, or another
        // thread could take a reference between this test and the erase.
        if (it->second.use_count() == 1) {
            identities_.erase(it->second.get());
            it = registry_.erase(it);
        } else {
            ++it;
        }
    }
}

void ArchiveFileSystem::CloseUnusedArchives() {
    std::lock_guard<std::mutex> lock(mutex_);
    CloseUnusedArchivesLocked();
}

FileHandle ArchiveFileSystem::Open(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // No slot below lowestFreeSlot_ is free, so the search can start there. With slots 0 to 2 in
    // use and slot 1 then closed, the next Open takes slot 1.
    int slot = lowestFreeSlot_;
    while (slot < kMaxOpenFiles && slots_[slot]) ++slot;
    if (slot == kMaxOpenFiles) {
        kit::Log("同時に開けるファイルの数が限界を超えました");
        return kNoFile;
    }
    auto file = std::make_unique<OpenFile>();
    if (std::optional<FoundMember> found = FindMemberFor(path)) {
        std::string why;
        file->member = ArchiveMember::Open(found->archive, *found->item, &why);
        if (!file->member) kit::Log("archive member %s passed over: %s", path.c_str(), why.c_str());
    }
    // Reached without a member and also with one that would not open, so a loose file can stand in
    // for a damaged member.
    if (!file->member) {
        const std::string real = kit::ResolveLoosePath(path);
        if (real.empty()) return kNoFile;
        file->fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st;
        // A folder can be opened read-only too, and S_ISREG turns it away. Returning early
        // destroys file, which closes fd, and leaves the slot empty.
        if (file->fd < 0 || ::fstat(file->fd, &st) != 0 || !S_ISREG(st.st_mode)) return kNoFile;
        file->size = uint64_t(st.st_size);
    }
    slots_[slot] = std::move(file);
    lowestFreeSlot_ = slot + 1;
    return FileHandle(slot) | kHandleBits;
}

std::string ArchiveFileSystem::Stamp(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string stamp;
    if (std::optional<FoundMember> found = FindMemberFor(path)) {
        auto identity = identities_.find(found->archive.get());
        // Going on with an empty identity would give the loose file's stamp for a path that Open
        // looks for in the archive first.
        if (identity == identities_.end() || identity->second.empty()) return {};
        // Its folder and name as stored, so any letter case of the path gives one stamp.
        stamp = "archive:" + identity->second + "\n" + std::to_string(found->item->parent) + "/" +
                std::string(found->item->upperName) + "\n";
    }
    const std::string real = kit::ResolveLoosePath(path);
    const std::string loose = kit::LooseFileStamp(real);
    // A missing loose stamp is accepted only for a member with no loose file beside it. If the
    // file exists but has no stamp yet, the whole result is empty, as a change in that file could
    // go unnoticed.
    if (loose.empty() && (stamp.empty() || !kit::LooseFileIdentity(real).empty())) return {};
    return stamp + loose;
}

// Null for kNoFile, a slot out of range or an empty slot. Slot numbers are reused, so a handle
// must not be used after Close: it would name the next file opened there.
ArchiveFileSystem::OpenFile* ArchiveFileSystem::Slot(FileHandle handle) {
    if ((handle & kHandleBits) != kHandleBits) return nullptr;
    const FileHandle slot = handle & ~kHandleBits;
    if (slot >= FileHandle(kMaxOpenFiles)) return nullptr;
    return slots_[slot].get();
}

int ArchiveFileSystem::Close(FileHandle handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Slot(handle)) return -1;
    const int slot = int(handle & ~kHandleBits);
    slots_[slot].reset();
    // Keeps the rule Open's search relies on, that no lower slot is free.
    lowestFreeSlot_ = std::min(lowestFreeSlot_, slot);
    return 0;
}

int64_t ArchiveFileSystem::Tell(FileHandle handle) {
    OpenFile* file = Slot(handle);
    if (!file) return -1;
    return int64_t(file->member ? file->member->Tell() : file->position);
}

int64_t ArchiveFileSystem::Size(FileHandle handle) {
    OpenFile* file = Slot(handle);
    if (!file) return -1;
    return int64_t(file->member ? file->member->Size() : file->size);
}

int ArchiveFileSystem::Seek(FileHandle handle, int64_t offset, int origin) {
    OpenFile* file = Slot(handle);
    if (!file) return -1;
    if (file->member) {
        file->member->Seek(offset, origin);
        return 0;
    }
    int64_t base;
    switch (origin) {
        case 0: base = 0; break;
        case 1: base = int64_t(file->position); break;
        case 2: base = int64_t(file->size); break;
        default: return -1;
    }
    int64_t target;
    // A sum that overflows counts as a seek far before the start or past the end. The target is
    // then held within 0 and size, so -10 from position 4 lands on 0.
    if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : int64_t(file->size);
    file->position = target < 0 ? 0 : std::min<uint64_t>(uint64_t(target), file->size);
    // Even a seek to the very end clears the mark; the next Read there sets it again.
    file->eof = false;
    return 0;
}

int64_t ArchiveFileSystem::Read(void* buffer, size_t elementSize, size_t count, FileHandle handle) {
    OpenFile* file = Slot(handle);
    if (!file) return -1;
    if (elementSize == 0 || count == 0) return 0;
    uint64_t request;
    // A product beyond 64 bits becomes the largest request, which a loose file then cuts to what
    // is left.
    if (__builtin_mul_overflow(uint64_t(elementSize), uint64_t(count), &request)) request = UINT64_MAX;
    if (file->member) {
        const int64_t n = file->member->Read(buffer, request);
        return n < 0 ? -1 : int64_t(uint64_t(n) / elementSize);
    }
    if (file->eof) return 0;
    // For a loose file, only a read that starts at the end sets the mark. The read that takes the
    // last bytes leaves Eof at 0.
    if (file->position >= file->size) {
        file->eof = true;
        return 0;
    }
    uint64_t n = std::min(request, file->size - file->position);
    uint64_t done = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (done < n) {
        // pread may deliver less than asked, so the loop goes on until n bytes are in; a call
        // interrupted by a signal is simply repeated.
        const ssize_t got = ::pread(file->fd, out + done, size_t(n - done), off_t(file->position + done));
        if (got < 0 && errno == EINTR) continue;
        // position has not moved yet, so the next Read starts from the same place.
        if (got < 0) return -1;
        if (got == 0) break;  // the file shrank since it was opened
        done += uint64_t(got);
    }
    file->position += done;
    // Only whole elements count, yet position has passed the odd bytes too: asking for three
    // elements of 4 with 10 bytes left gives 2 and ends at the end of the file.
    return int64_t(done / elementSize);
}

int ArchiveFileSystem::Eof(FileHandle handle) {
    OpenFile* file = Slot(handle);
    if (!file) return -1;
    return (file->member ? file->member->Eof() : file->eof) ? -1 : 0;
}

int ArchiveFileSystem::IsArchive(FileHandle handle) {
    OpenFile* file = Slot(handle);
    if (!file) return -1;
    return file->member ? 1 : 0;
}

bool ArchiveFileSystem::ListArchiveDirectory(const ResourceArchive& archive, const std::string& inArchivePattern,
                                             std::vector<FindRecord>* records) {
    std::string spelled;
    if (!ToArchiveCodePage(inArchivePattern, archive.codePage(), &spelled)) return false;
    // The split comes after the conversion because the second byte of a double-byte character can
    // equal a backslash, which this search knows how to pass over.
    const size_t cut = FindLastPathSeparator(spelled, archive.codePage());
    const std::string folder = cut == std::string::npos ? "" : spelled.substr(0, cut);
    const std::string name = cut == std::string::npos ? spelled : spelled.substr(cut + 1);
    // Stored upper-case names may be folded either way.
    const std::string pattern = UpperCaseName(name, archive.codePage(), NameFolding::kEveryByte);
    const std::string leadOnlyPattern = UpperCaseName(name, archive.codePage(), NameFolding::kLeadBytesOnly);
    const int directory = archive.FindDirectory(folder);
    // False sends FindFirst to the loose folder. A directory that exists but has no matching name
    // gives true with no records, and the loose folder is then not listed.
    if (directory < 0) return false;
    const ArchiveDirectory& d = archive.directories()[directory];
    for (int i = d.firstItem; i < d.firstItem + d.itemCount; ++i) {
        const ArchiveItem& item = archive.items()[i];
        if (!MatchesWildcard(item.upperName, pattern) && !MatchesWildcard(item.upperName, leadOnlyPattern)) continue;
        FindRecord record;
        record.name = kit::DecodeToUtf8(item.storedName, int(archive.codePage()));
        record.directory = item.entry.IsDirectory();
        if (!record.directory) {
            record.size = item.entry.dataSize;
            record.packedSize = archive.StoredRunSize(item);
        }
        record.createTime = LocalTimeOfFileTime(item.entry.createTime);
        record.writeTime = LocalTimeOfFileTime(item.entry.writeTime);
        record.fromArchive = true;
        records->push_back(record);
    }
    for (const char* dots : {".", ".."}) {
        // Directory 0 is the root and gets no "..". dots[1] is the second dot of ".." but the
        // closing zero of ".".
        if (directory == 0 && dots[1] == '.') continue;
        if (!MatchesWildcard(dots, pattern)) continue;
        FindRecord record;
        record.name = dots;
        record.directory = true;
        record.fromArchive = true;
        records->push_back(record);
    }
    return true;
}

namespace {

void ListLooseFolder(const std::string& pattern, std::vector<FindRecord>* records) {
    const size_t cut = pattern.find_last_of("/\\");
    const std::string folder = cut == std::string::npos ? "." : pattern.substr(0, cut + 1);
    const std::string namePattern = UpperAscii(cut == std::string::npos ? pattern : pattern.substr(cut + 1));
    const std::string real = folder == "." ? folder : kit::ResolveLoosePath(folder);
    DIR* dir = real.empty() ? nullptr : ::opendir(real.c_str());
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        if (!MatchesWildcard(UpperAscii(e->d_name), namePattern)) continue;
        struct stat st;
        // stat follows links, so a link to a folder is listed as a folder, and a dangling link or
        // an entry just removed is left out.
        if (::stat((real + "/" + e->d_name).c_str(), &st) != 0) continue;
        FindRecord record;
        record.name = e->d_name;
        record.directory = S_ISDIR(st.st_mode);
        if (!record.directory) record.size = record.packedSize = uint64_t(st.st_size);
        // struct stat has no creation time here; st_ctim is the time of the last status change.
        record.createTime = LocalTimeOfUnix(st.st_ctim.tv_sec);
        record.writeTime = LocalTimeOfUnix(st.st_mtim.tv_sec);
        records->push_back(record);
    }
    ::closedir(dir);
}

}  // namespace

int ArchiveFileSystem::FindFirst(const std::string& pattern, FindRecord* record) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto listing = std::make_unique<Listing>();
    std::optional<FoundArchive> found = FindArchiveFor(FullPath(pattern));
    if (!found || !ListArchiveDirectory(*found->archive, found->inArchivePath, &listing->records))
        ListLooseFolder(pattern, &listing->records);
    // Nothing has been stored yet, so a caller that gets -1 has no listing to close.
    if (listing->records.empty()) return -1;
    *record = listing->records[0];
    listing->next = 1;
    // Places emptied by FindClose are reused first. listings_ is never shortened, so the handles
    // already given out stay valid.
    for (size_t i = 0; i < listings_.size(); ++i) {
        if (!listings_[i]) {
            listings_[i] = std::move(listing);
            return int(i);
        }
    }
    listings_.push_back(std::move(listing));
    return int(listings_.size() - 1);
}

int ArchiveFileSystem::FindNext(int findHandle, FindRecord* record) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (findHandle < 0 || size_t(findHandle) >= listings_.size() || !listings_[findHandle]) return -1;
    Listing& listing = *listings_[findHandle];
    // The listing stays in its place after the last record, so FindClose is still needed.
    if (listing.next >= listing.records.size()) return -1;
    *record = listing.records[listing.next++];
    return 0;
}

int ArchiveFileSystem::FindClose(int findHandle) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (findHandle < 0 || size_t(findHandle) >= listings_.size() || !listings_[findHandle]) return -1;
    listings_[findHandle].reset();
    return 0;
}

}  // namespace assets
