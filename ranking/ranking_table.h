// The five-place high-score ranking: one program-wide table, filled from
// "rankingdata.txt" by every scene that shows or judges it, and rewritten
// whole when a new score earns a place.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct RankingEntry {
    int32_t place = 0;   // 1..5; equal scores share a place
    char name[10] = {};  // NUL-terminated, at most 9 characters
    int32_t score = 0;
};

constexpr int kRankingSize = 5;
constexpr int kRankingNameMax = 9;
using RankingTableData = std::array<RankingEntry, kRankingSize>;

// Zero-filled at start, overwritten by every LoadRanking.
extern RankingTableData RankingTable;

// Fills RankingTable from the ranking file, as it stands there: the file's
// order and places, names the keyboard cannot type. Always leaves five
// entries: a missing file gives the default ranking (and writes it), missing
// entries come from the default, and a score that could not be saved earlier
// in the run is kept. What cannot be read is logged and left in the file.
void LoadRanking();

// Enters score under name (1..9 characters) when it beats the lowest entry and
// rewrites the file so that a crash leaves the old or the new file, never a
// broken one. A file that held anything the reader passed over is first copied
// to rankingdata.txt.bak (or .bak2, ...). When the file cannot be written, or
// exists but cannot be read, the score stays in memory for the rest of the
// run and the kit log says why.
void RegisterScore(int score, const char* name);

// Whether score beats the lowest score of the table, wherever that stands.
bool EarnsPlace(const RankingTableData& table, int score);
// The pure step of RegisterScore: overwrites the lowest entry (the fifth of a
// sorted table), sorts by exchange (<=, so ties reverse at every
// registration) and assigns places. Returns false, changing nothing, when the
// lowest score is not beaten.
bool InsertScore(RankingTableData& table, int score, const char* name);
// Sets every place to 1 + the number of entries above it with a higher score.
void AssignPlaces(RankingTableData& table);

// Where the ranking file lives; "rankingdata.txt" in the working directory
// unless a test points it elsewhere. Setting it also forgets an unsaved table.
void SetRankingFilePath(const std::string& path);
const std::string& RankingFilePath();
