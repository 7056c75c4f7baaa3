#include "ranking/ranking_table.h"

#include <cstring>
#include <optional>
#include <utility>

#include "kit/log.h"
#include "ranking/default_ranking.h"
#include "ranking/ranking_format.h"
#include "ranking/ranking_store.h"

RankingTableData RankingTable{};

namespace {

std::string& PathSetting() {
    static std::string path = "rankingdata.txt";
    return path;
}

// The table the file should hold but could not be written: while it exists it
// stands in for the file, so a score is never lost for the rest of the run.
std::optional<RankingTableData>& Unsaved() {
    static std::optional<RankingTableData> table;
    return table;
}

void Save(const RankingTableData& table) {
    std::string why;
    if (SaveRankingFile(RankingFilePath(), table, &why)) {
        Unsaved().reset();
        return;
    }
    kit::Log("ranking not saved, kept for this run only: %s", why.c_str());
    Unsaved() = table;
}

}  // namespace

void SetRankingFilePath(const std::string& path) {
    PathSetting() = path;
    Unsaved().reset();
}

const std::string& RankingFilePath() { return PathSetting(); }

void AssignPlaces(RankingTableData& table) {
    for (RankingEntry& e : table) e.place = 1;
    for (int i = 0; i < kRankingSize - 1; ++i)
        for (int j = i + 1; j < kRankingSize; ++j)
            if (table[i].score > table[j].score) ++table[j].place;
}

bool InsertScore(RankingTableData& table, int score, const char* name) {
    RankingEntry& last = table[kRankingSize - 1];
    if (last.score >= score) return false;
    last.score = score;
    std::memset(last.name, 0, sizeof last.name);
    std::strncpy(last.name, name, kRankingNameMax);
    for (int i = 0; i < kRankingSize - 1; ++i)
        for (int j = i + 1; j < kRankingSize; ++j)
            if (table[i].score <= table[j].score) std::swap(table[i], table[j]);
    AssignPlaces(table);
    return true;
}

namespace {

// LoadRanking's work; false when a file exists that could not be read, which
// is then never replaced: it may still hold scores worth keeping.
bool Load() {
    if (Unsaved()) {
        RankingTable = *Unsaved();
        return true;
    }
    const std::string& path = RankingFilePath();
    std::string text, why;
    switch (ReadRankingFile(path, &text, &why)) {
    case RankingReadStatus::Missing:
        kit::Log("no ranking file yet, writing the default ranking to %s", path.c_str());
        RankingTable = DefaultRanking();
        Save(RankingTable);
        return true;
    case RankingReadStatus::Failed:
        kit::Log("showing the default ranking: %s", why.c_str());
        RankingTable = DefaultRanking();
        return false;
    case RankingReadStatus::Ok:
        break;
    }
    const ParsedRanking parsed = ParseRanking(text);
    for (const std::string& problem : parsed.problems) kit::Log("%s %s", path.c_str(), problem.c_str());
    if (CompleteRanking(parsed, &RankingTable))
        kit::Log("%s repaired in memory; the next high score writes a valid file", path.c_str());
    return true;
}

}  // namespace

void LoadRanking() { Load(); }

void RegisterScore(int score, const char* name) {
    const bool mayReplace = Load();
    if (!InsertScore(RankingTable, score, name)) return;
    if (mayReplace) {
        Save(RankingTable);
    } else {
        kit::Log("ranking not saved, kept for this run only: %s could not be read, so it is left as it is",
                 RankingFilePath().c_str());
        Unsaved() = RankingTable;
    }
}
