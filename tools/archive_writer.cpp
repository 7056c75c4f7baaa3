/*
 * Builds a whole archive in memory: a zeroed header, then the bytes of each member, then one table
 * of names, file entries and directory records. Writer walks the tree from the root; AddDirectory
 * lays out one folder's entries and has AddMember append its files' data, then descends into the
 * subfolders. Names, entries and records pile up in shared vectors and refer to each other by
 * offset, so nothing may be reordered once added. Finish joins them into the table, appends it and
 * fills in the header last, when the sizes and positions are known.
 */
#include "tools/archive_writer.h"

#include <algorithm>
#include <map>

#include "assets/archive_format.h"
#include "assets/resource_archive.h"
#include "kit/text/text_codec.h"
#include "tools/codec_block_writer.h"
#include "tools/huffman_block_writer.h"

namespace tools {
namespace {

using assets::kNotPresent;

// A packing is used only when it saves at least 1/16 of the bytes: decoding
// costs more than a few saved bytes are worth (PNG and MP3 members would
// otherwise be Huffman-coded for a 1% gain and read at a third of the speed).
bool WorthPacking(size_t packed, size_t plain) { return packed + plain / 16 < plain; }

// Huffman decoding gives a few hundred MB a second, slower than reading the
// bytes it saves from the page cache or a disk: the font members it saved a
// sixth of made the whole archive read three times slower than loose files.
// It pays for its time only on a member it more than halves.
bool WorthHuffman(size_t coded, size_t plain) { return coded < plain / 2; }

// Serves one Write call: the tables, the counters and the output grow as it runs and are not
// reset. It keeps a reference to the options and pointers to the output and the stats, which must
// outlive it.
class Writer {
public:
    // stats must not be null here; WriteArchive puts a local one in when its caller passes none.
    Writer(const ArchiveWriteOptions& options, std::vector<uint8_t>* out, ArchiveWriteStats* stats)
        : options_(options), out_(out), stats_(stats) {}

    // Drops what the output held before. When it returns false, the output holds a zeroed header
    // and perhaps some members, so it is an archive only after true.
    bool Write(const ArchiveNode& root, std::string* why) {
        totalBytes_ = CountBytes(root);
        out_->assign(assets::kArchiveHeaderSize, 0);
        // The root's own entry, at file table offset 0, and its record, at directory offset 0.
        assets::FileEntry rootEntry;
        // The first name record, so the root's name offset is 0.
        rootEntry.nameOffset = AddName("");
        rootEntry.attributes = assets::kAttributeDirectory;
        rootEntry.lzSize = rootEntry.huffmanSize = kNotPresent;
        files_.push_back(rootEntry);
        // kNotPresent stands where the other records have their parent's offset, as the root has
        // none. The two zeros are the first entry's offset and the entry count, which AddDirectory
        // sets.
        directories_.push_back({0, kNotPresent, 0, 0});
        if (!AddDirectory(root, 0, {}, why)) return false;
        return Finish(why);
    }

private:
    // The sum of unpacked sizes, needed before the first member is written so that progress has a
    // total.
    static uint64_t CountBytes(const ArchiveNode& node) {
        uint64_t total = node.content.size();
        for (const ArchiveNode& child : node.children) total += CountBytes(child);
        return total;
    }

    // Returns where the record starts, which is the size before appending. Equal names in
    // different folders each get their own record.
    uint64_t AddName(const std::string& spelled) {
        const uint64_t offset = names_.size();
        names_ += assets::MakeNameRecord(spelled, options_.codePage, options_.folding);
        return offset;
    }

    // Turns a UTF-8 name into the bytes stored in the archive. It fails rather than replace a
    // character the code page lacks, since a changed name would no longer be found.
    bool Spell(const std::string& utf8, std::string* spelled, std::string* why) {
        if (options_.codePage == kit::kCodePageUtf8) {
            *spelled = utf8;
            return true;
        }
        if (kit::EncodeFromUtf8(utf8, int(options_.codePage), spelled)) return true;
        *why = "the name \"" + utf8 + "\" cannot be written in code page " + std::to_string(options_.codePage);
        return false;
    }

    // ancestors: upper-case names of the enclosing directories, innermost first.
    bool AddDirectory(const ArchiveNode& dir, size_t record, const std::vector<std::string>& ancestors,
                      std::string* why) {
        struct Child {
            const ArchiveNode* node;
            std::string spelled;
            std::string upper;
        };
        // Children are gathered and checked before any entry is made, because sorting needs all
        // the upper-case names.
        std::vector<Child> children;
        std::map<std::string, std::string> seen;  // upper-case name to the name it came from
        for (const ArchiveNode& node : dir.children) {
            Child child{&node, {}, {}};
            if (!Spell(node.name, &child.spelled, why)) return false;
            child.upper = assets::UpperCaseName(child.spelled, options_.codePage, options_.folding);
            // The search needs the code page: in 932 the second byte of a character can be 0x5C,
            // the same as a backslash.
            if (child.spelled.empty() || assets::FindPathSeparator(child.spelled, options_.codePage) != std::string::npos) {
                *why = "the name \"" + node.name + "\" cannot be stored";
                return false;
            }
            // Folding every byte makes some different characters one (ト and エ in 932).
            const auto [other, added] = seen.emplace(child.upper, node.name);
            // emplace keeps the earlier child on a clash, so the message can name both.
            if (!added) {
                *why = "\"" + other->second + "\" and \"" + node.name + "\" have the same upper-case name in code page " +
                       std::to_string(options_.codePage) + "; one folder cannot hold both";
                return false;
            }
            children.push_back(std::move(child));
        }
        // Order is by the bytes of the upper-case names, which are distinct by now, so the result
        // does not depend on the order of the children in the tree.
        std::sort(children.begin(), children.end(), [](const Child& a, const Child& b) { return a.upper < b.upper; });

        // Room for all children is taken at once, because a record describes its entries as one
        // run: an offset and a count. With three children in the root, first is 1 and they take
        // entries 1 to 3; the first subfolder's children start at 4.
        const size_t first = files_.size();
        files_.resize(first + children.size());
        // The record is reached by index, not by a kept reference, since directories_ grows below
        // and may move.
        directories_[record].entryCount = children.size();
        directories_[record].firstEntryOffset = first * assets::kFileEntrySize;
        // Stays 0 for files; the second loop skips those.
        std::vector<size_t> subRecords(children.size());
        for (size_t i = 0; i < children.size(); ++i) {
            const ArchiveNode& node = *children[i].node;
            assets::FileEntry entry;
            entry.nameOffset = AddName(children[i].spelled);
            entry.createTime = node.createTime;
            entry.otherTime = node.otherTime;
            entry.writeTime = node.writeTime;
            if (node.directory) {
                entry.attributes = assets::kAttributeDirectory;
                subRecords[i] = directories_.size();
                // For a folder the data offset points at its directory record, counted from the
                // start of the directory table, not at member data.
                entry.dataOffset = subRecords[i] * assets::kDirectoryRecordSize;
                // Holds the folder's own entry and its parent's record, both as byte offsets
                // within their tables. Its entry count and first entry are set when AddDirectory
                // reaches it.
                directories_.push_back({(first + i) * assets::kFileEntrySize, record * assets::kDirectoryRecordSize, 0, 0});
                ++stats_->directories;
            } else {
                entry.attributes = 0x20;  // the archive bit, as files usually carry it
                // The key depends on the file's name and on its enclosing folders, innermost
                // first, so a member moved or renamed needs scrambling again.
                std::vector<std::string> keyNames{children[i].upper};
                keyNames.insert(keyNames.end(), ancestors.begin(), ancestors.end());
                if (!AddMember(node, keyNames, &entry, why)) return false;
            }
            files_[first + i] = entry;
        }
        // A second loop, so that subfolders add their entries only after this folder's run is
        // complete.
        for (size_t i = 0; i < children.size(); ++i) {
            if (!children[i].node->directory) continue;
            std::vector<std::string> inner{children[i].upper};
            inner.insert(inner.end(), ancestors.begin(), ancestors.end());
            if (!AddDirectory(*children[i].node, subRecords[i], inner, why)) return false;
        }
        return true;
    }

    // Packs, codes, scrambles and appends one file, in that order, and fills in the sizes and
    // offset of its entry. A size left at kNotPresent records that the step was not used.
    bool AddMember(const ArchiveNode& node, const std::vector<std::string>& keyNames, assets::FileEntry* entry,
                   std::string* why) {
        const std::vector<uint8_t>& content = node.content;
        if (content.size() > assets::kMaxMemberBytes) {
            *why = "\"" + node.name + "\" is too large for an archive member";
            return false;
        }
        entry->dataSize = content.size();
        entry->lzSize = entry->huffmanSize = kNotPresent;

        std::vector<uint8_t> packed;  // the S bytes
        // The member's own setting beats the archive's: with lz off, kAlways still packs, and with
        // lz on, kNever still does not. Huffman coding follows the same rule.
        const bool lzAllowed = options_.lz ? node.lz != Packing::kNever : node.lz == Packing::kAlways;
        if (lzAllowed) {
            std::vector<uint8_t> block = EncodeCodecBlock(content.data(), content.size());
            // kAlways keeps the block even if it grew. Otherwise a 1600-byte member must pack to
            // 1499 bytes or fewer, as 1500 + 100 is not below 1600; an empty member stays plain.
            if (node.lz == Packing::kAlways || WorthPacking(block.size(), content.size())) {
                entry->lzSize = block.size();
                packed = std::move(block);
            }
        }
        if (entry->lzSize == kNotPresent) packed = content;

        std::vector<uint8_t> run;
        const bool huffmanAllowed =
            options_.huffman ? node.huffman != Packing::kNever : node.huffman == Packing::kAlways;
        if (huffmanAllowed) {
            const uint64_t half = uint64_t(options_.huffmanKilobytes) * 1024;
            // Only data longer than both ends together is split, so the ends never overlap.
            const bool limited = options_.huffmanKilobytes != assets::kHuffmanUnlimited && packed.size() > 2 * half;
            std::vector<uint8_t> coded;
            if (limited) {
                coded.assign(packed.begin(), packed.begin() + half);
                coded.insert(coded.end(), packed.end() - half, packed.end());
            }
            const std::vector<uint8_t>& source = limited ? coded : packed;
            std::vector<uint8_t> block = EncodeHuffmanBlock(source.data(), source.size());
            // The middle counts at its full size. With a limit of 1 KiB and 3000 packed bytes,
            // 2048 are coded and 952 stay raw, so the block must be under 548 bytes for the run to
            // be under 1500.
            const uint64_t runSize = block.size() + (limited ? packed.size() - 2 * half : 0);
            if (node.huffman == Packing::kAlways || WorthHuffman(runSize, packed.size())) {
                // The size of the coded block alone; the raw middle follows it in the run and is
                // not counted.
                entry->huffmanSize = block.size();
                run = std::move(block);
                // Must come before packed is given up: the run is the coded ends first, then the
                // uncoded middle.
                if (limited) run.insert(run.end(), packed.begin() + half, packed.end() - half);
            }
        }
        if (entry->huffmanSize == kNotPresent) run = std::move(packed);

        if (options_.scramble) {
            std::string keyText = options_.keyText;
            for (const std::string& name : keyNames) assets::AppendToKeyText(&keyText, name);
            // Works on the final bytes, after all packing. The unpacked size goes in as the last
            // argument, where the table's call passes 0.
            assets::ScrambleBytes(run.data(), run.size(), assets::MakeArchiveKey(keyText, options_.defaultKeyText),
                                  entry->dataSize);
        }
        // Offsets count from the end of the header, so the first member is at 0.
        entry->dataOffset = out_->size() - assets::kArchiveHeaderSize;
        out_->insert(out_->end(), run.begin(), run.end());
        ++stats_->members;
        stats_->contentBytes += content.size();
        stats_->storedBytes += run.size();
        doneBytes_ += content.size();
        if (options_.progress) options_.progress(doneBytes_, totalBytes_);
        return true;
    }

    // Needs the complete tree, since the table is built from all names, entries and records at
    // once.
    bool Finish(std::string* why) {
        std::string table = names_;
        // Pads the names to a multiple of 8, 13 bytes becoming 16, so the file table starts on
        // one. The zeros go at the end and leave the name offsets valid.
        table.resize((table.size() + 7) / 8 * 8, '\0');
        assets::ArchiveHeader header;
        header.fileTableOffset = table.size();
        for (const assets::FileEntry& entry : files_) {
            uint8_t bytes[assets::kFileEntrySize];
            assets::SerializeFileEntry(entry, bytes);
            table.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
        }
        header.directoryTableOffset = table.size();
        for (const assets::DirectoryRecord& record : directories_) {
            uint8_t bytes[assets::kDirectoryRecordSize];
            assets::SerializeDirectoryRecord(record, bytes);
            table.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
        }
        // Checked on the unpacked table, before its size is narrowed to 32 bits.
        if (table.size() > assets::kMaxTableBytes) {
            *why = "too many names for one archive";
            return false;
        }
        header.tableSize = uint32_t(table.size());
        header.dataStart = assets::kArchiveHeaderSize;
        // Taken before the table is appended, so it is where the last member ends.
        header.tableStart = out_->size();
        header.codePage = options_.codePage;
        header.huffmanKilobytes = options_.huffmanKilobytes;
        header.flags = (options_.scramble ? 0 : assets::kFlagNotScrambled) |
                       (options_.packTable ? 0 : assets::kFlagTableUnpacked);
        std::vector<uint8_t> stored(table.begin(), table.end());
        if (options_.packTable) {
            // The table gets both packings whenever packTable is set, with no test of whether they
            // save anything, as one flag covers both.
            const std::vector<uint8_t> lz = EncodeCodecBlock(stored.data(), stored.size());
            stored = EncodeHuffmanBlock(lz.data(), lz.size());
        }
        // The key is made without any file or folder names, as those are inside the table itself.
        if (options_.scramble)
            assets::ScrambleBytes(stored.data(), stored.size(),
                                  assets::MakeArchiveKey(options_.keyText, options_.defaultKeyText), 0);
        out_->insert(out_->end(), stored.begin(), stored.end());
        // Overwrites the zeros reserved by Write. The header is stored unscrambled, whatever the
        // options.
        assets::SerializeArchiveHeader(header, out_->data());
        stats_->archiveBytes = out_->size();
        return true;
    }

    const ArchiveWriteOptions& options_;
    std::vector<uint8_t>* out_;
    ArchiveWriteStats* stats_;
    std::string names_;
    std::vector<assets::FileEntry> files_;
    std::vector<assets::DirectoryRecord> directories_;
    // Unpacked bytes, used only for progress; doneBytes_ reaches totalBytes_ after the last
    // member.
    uint64_t totalBytes_ = 0;
    uint64_t doneBytes_ = 0;
};

}  // namespace

// stats may be null. Counts are added to what it holds, so pass a fresh one.
bool WriteArchive(const ArchiveNode& root, const ArchiveWriteOptions& options, std::vector<uint8_t>* archive,
                  ArchiveWriteStats* stats, std::string* why) {
    ArchiveWriteStats ignored;
    Writer writer(options, archive, stats ? stats : &ignored);
    return writer.Write(root, why);
}

// File times count 100 ns steps from 1601, which is 11644473600 seconds before 1970. One second
// and 250 ns after 1970 gives 116444736010000002; the odd 50 ns are dropped.
uint64_t FileTimeOfUnix(int64_t seconds, int64_t nanoseconds) {
    return uint64_t(seconds + 11644473600LL) * 10000000 + uint64_t(nanoseconds / 100);
}

}  // namespace tools
