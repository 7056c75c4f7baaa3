// Durable reading and writing of the ranking file.
#pragma once

#include <string>
#include <vector>

#include "ranking/ranking_format.h"
#include "ranking/ranking_table.h"

enum class RankingReadStatus { Ok, Missing, Failed };

// Reads the whole file, however long, into *parsed.
RankingReadStatus ReadRankingFile(const std::string& path, ParsedRanking* parsed, std::string* why);

// Writes the table into a fresh file beside path, syncs it, renames it over
// path and syncs the folder. With keepOld the file at path is first copied to
// the first free one of path.bak, path.bak2, ... (never over an older backup).
// On failure the old file is untouched, the half-written ones are removed and
// *why says what failed. *notes gets what the log should tell besides: where
// the backup went, or a folder that could not be synced.
bool SaveRankingFile(const std::string& path, const RankingTableData& table, bool keepOld, std::string* why,
                     std::vector<std::string>* notes);
