// The text form of the ranking file: five lines of "%1d%10d%10s\n" (place,
// score right-aligned in 10, name right-aligned in 10). The reader takes only
// lines that a game could have written and says what it rejected and why.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ranking/ranking_table.h"

std::string FormatRanking(const RankingTableData& table);

struct ParsedRanking {
    std::vector<RankingEntry> entries;  // the valid lines, in file order, at most five
    std::vector<std::string> problems;  // one line per rejected or missing line
};
ParsedRanking ParseRanking(std::string_view text);

// A name the on-screen keyboard can type: 1..9 of A-Z, a-z, 0-9.
bool IsRankingName(std::string_view name);

// Makes any parsed result a table that keeps the invariant: missing entries
// come from the default ranking, then a stable sort by score (highest first)
// and fresh places. A complete, ordered table with right places is unchanged.
// Returns true when it had to change something.
bool CompleteRanking(const ParsedRanking& parsed, RankingTableData* table);
