// Small archives and folders for the archive tests: a game-like tree, a
// scratch folder, and readers that pull every member back out.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/archive_member.h"
#include "assets/resource_archive.h"
#include "tools/archive_writer.h"

namespace archive_fixtures {

using Bytes = std::vector<uint8_t>;
constexpr const char* kKey = "test_key_01.png";
constexpr const char* kDefaultKey = "filler!!";

// Repetitive text from six words. The same size and seed give the same bytes, as the C++ standard
// fixes the output of std::mt19937, so a test can call this again for the expected content instead
// of keeping a copy.
inline Bytes TextBytes(size_t size, unsigned seed) {
    static const char* words[] = {"pita ", "box ", "piece ", "star ", "bomb ", "\n"};
    std::mt19937 rng(seed);
    std::string text;
    while (text.size() < size) text += words[rng() % 6];
    // The loop stops at or past size, so the last word may be cut short.
    text.resize(size);
    return Bytes(text.begin(), text.end());
}

// Takes the low byte of each draw; like TextBytes, it repeats exactly for a given size and seed.
inline Bytes NoiseBytes(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes bytes(size);
    for (uint8_t& b : bytes) b = uint8_t(rng());
    return bytes;
}

inline tools::ArchiveNode File(const std::string& name, Bytes content) {
    tools::ArchiveNode node;
    node.name = name;
    node.content = std::move(content);
    node.writeTime = tools::FileTimeOfUnix(1700000000, 0);
    return node;
}

inline tools::ArchiveNode Folder(const std::string& name, std::vector<tools::ArchiveNode> children) {
    tools::ArchiveNode node;
    node.name = name;
    node.directory = true;
    node.children = std::move(children);
    return node;
}

// Files of every kind the game stores: text that packs, noise that does not,
// an empty file, a deep path, a name outside ASCII.
inline tools::ArchiveNode GameLikeTree() {
    // The root has an empty name and Flatten starts at its children, so the root adds nothing to a
    // path. The tree holds seven files in six named folders, and tests count on these numbers.
    return Folder("", {Folder("Images", {Folder("Scene", {File("Title.png", TextBytes(3000, 1)),
                                                          File("clear.png", NoiseBytes(2500, 2))}),
                                         File("cursor.png", TextBytes(900, 3))}),
                       Folder("Sounds", {File("Cursor_Move.mp3", NoiseBytes(12000, 4)), File("empty.mp3", {})}),
                       Folder("deep", {Folder("er", {Folder("est", {File("leaf.dft", TextBytes(40, 5))})})}),
                       File("ぴた.txt", TextBytes(77, 6))});
}

inline tools::ArchiveWriteOptions Options() {
    tools::ArchiveWriteOptions options;
    options.keyText = kKey;
    options.defaultKeyText = kDefaultKey;
    return options;
}

inline Bytes Write(const tools::ArchiveNode& root, const tools::ArchiveWriteOptions& options) {
    Bytes archive;
    std::string why;
    if (!tools::WriteArchive(root, options, &archive, nullptr, &why)) throw std::runtime_error(why);
    return archive;
}

// Without a key argument this opens what Write made with Options(), since both use kKey. When the
// caller passes no why, a local string takes the reason.
inline std::unique_ptr<assets::ResourceArchive> OpenBytes(const Bytes& bytes, const std::string& key = kKey,
                                                         std::string* why = nullptr) {
    std::string ignored;
    return assets::ResourceArchive::Open(assets::ArchiveSourceFromMemory(bytes), key, kDefaultKey,
                                         why ? why : &ignored);
}

// Reads one member whole through ArchiveMember; false when it cannot be opened.
inline bool ReadMember(const std::shared_ptr<const assets::ResourceArchive>& archive, const assets::ArchiveItem& item,
                       Bytes* content) {
    std::string why;
    std::unique_ptr<assets::ArchiveMember> member = assets::ArchiveMember::Open(archive, item, &why);
    if (!member) return false;
    content->assign(member->Size(), 0);
    // A short read or an error code also gives false, as the count must match the full size; for
    // an empty member it must be 0.
    return member->Read(content->data(), content->size()) == int64_t(content->size());
}

// Every file of a node tree with its path ('/' between names).
inline void Flatten(const tools::ArchiveNode& node, const std::string& prefix,
                    std::vector<std::pair<std::string, Bytes>>* files) {
    // Goes depth first and records files alone: "Images" leads to "Images/Scene" and then to
    // "Images/Scene/Title.png". A folder without files leaves no trace in the list.
    for (const tools::ArchiveNode& child : node.children) {
        const std::string path = prefix.empty() ? child.name : prefix + "/" + child.name;
        if (child.directory)
            Flatten(child, path, files);
        else
            files->emplace_back(path, child.content);
    }
}

// Owns a fresh directory for its lifetime. Copying is deleted because a second owner would remove
// the directory while the first still uses it.
class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp replaces the Xs in place, so this must be a writable array and not a pointer to
        // a literal.
        char pattern[] = "/tmp/pitapita-archive-XXXXXX";
        if (!::mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
        path = std::filesystem::canonical(pattern);
    }
    ~ScratchFolder() {
        // The error_code overload keeps a failed removal from throwing filesystem_error out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    void Put(const std::string& relative, const Bytes& bytes) const {
        const std::filesystem::path file = path / relative;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before Put returns.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
    }
    std::string operator/(const std::string& relative) const { return (path / relative).string(); }
    // A file that cannot be opened reads as an empty string.
    static std::string ReadText(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path path;
};

}  // namespace archive_fixtures
