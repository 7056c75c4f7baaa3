// Any bytes as a ranking file: read whole and read again in pieces of random
// sizes (the game reads the file in blocks, so a block edge may fall inside a
// word or a CR LF), which must agree; every entry must be one the table can
// hold; and the completed table, written out and read back, must be itself.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string_view>

#include "ranking/ranking_format.h"

namespace {

bool SameEntry(const RankingEntry& a, const RankingEntry& b) {
    return a.place == b.place && a.score == b.score && std::memcmp(a.name, b.name, sizeof a.name) == 0;
}

void CheckWellFormed(const RankingEntry& e) {
    if (e.place < 0 || e.place > 9) __builtin_trap();
    const size_t length = strnlen(e.name, sizeof e.name);
    if (length == 0 || length > size_t{kRankingNameMax}) __builtin_trap();
    for (size_t i = length; i < sizeof e.name; ++i)
        if (e.name[i] != '\0') __builtin_trap();
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(e.name[i]);
        if (c <= 0x20 || c == 0x7F) __builtin_trap();  // no white space, no control byte
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ParsedRanking whole = ParseRanking(text);
    if (whole.entries.size() > size_t{kRankingSize}) __builtin_trap();
    for (const RankingEntry& e : whole.entries) CheckWellFormed(e);

    // The pieces' sizes follow from the bytes, so a finding replays the same way.
    uint32_t seed = 2166136261u;
    for (size_t i = 0; i < size; ++i) seed = (seed ^ data[i]) * 16777619u;
    std::minstd_rand random(seed | 1);
    RankingReader reader;
    for (size_t at = 0; at < size;) {
        const size_t piece = std::min<size_t>(size - at, 1 + random() % 9);
        reader.Feed(text.substr(at, piece));
        at += piece;
    }
    const ParsedRanking pieces = reader.Finish();
    if (pieces.entries.size() != whole.entries.size() || pieces.skipped != whole.skipped) __builtin_trap();
    for (size_t i = 0; i < whole.entries.size(); ++i)
        if (!SameEntry(pieces.entries[i], whole.entries[i])) __builtin_trap();

    RankingTableData table;
    CompleteRanking(whole, &table);
    const ParsedRanking again = ParseRanking(FormatRanking(table));
    if (again.entries.size() != size_t{kRankingSize} || again.skipped) __builtin_trap();
    for (size_t i = 0; i < table.size(); ++i)
        if (!SameEntry(again.entries[i], table[i])) __builtin_trap();
    return 0;
}
