// Durable reading and writing of the ranking file.
#pragma once

#include <string>

#include "ranking/ranking_table.h"

enum class RankingReadStatus { Ok, Missing, Failed };

// Reads at most kMaxRankingFileBytes of the file into *text.
constexpr size_t kMaxRankingFileBytes = 4096;
RankingReadStatus ReadRankingFile(const std::string& path, std::string* text, std::string* why);

// Writes the table beside the file, flushes and syncs it, renames it over the
// file and syncs the folder. On failure the old file is untouched, the
// half-written one is removed and *why says what failed.
bool SaveRankingFile(const std::string& path, const RankingTableData& table, std::string* why);
