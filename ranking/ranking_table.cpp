#include "ranking/ranking_table.h"

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/kit.h"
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

// What the file on disk holds, as far as a save must care.
struct OnDisk {
    RankingReadStatus status = RankingReadStatus::Missing;
    bool skipped = false;  // holds bytes the table does not: copy them before replacing it
    std::string why;
};

void Save(const RankingTableData& table, const OnDisk& disk) {
    if (disk.status == RankingReadStatus::Failed) {
        // It may still hold scores worth keeping, so it is never replaced.
        kit::Log("ranking not saved, kept for this run only: %s could not be read, so it is left as it is (%s)",
                 RankingFilePath().c_str(), disk.why.c_str());
        Unsaved() = table;
        return;
    }
    if (disk.skipped)
        kit::Log("%s holds what the ranking could not read; copying it before it is rewritten",
                 RankingFilePath().c_str());
    std::string why;
    std::vector<std::string> notes;
    const bool saved = SaveRankingFile(RankingFilePath(), table, disk.skipped, &why, &notes);
    for (const std::string& note : notes) kit::Log("ranking: %s", note.c_str());
    if (saved) {
        KeepSavedFiles();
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

namespace {

int LowestEntry(const RankingTableData& table) {
    int lowest = kRankingSize - 1;
    // From the bottom, so among equal lowest scores the fifth entry is the one.
    for (int i = kRankingSize - 2; i >= 0; --i)
        if (table[i].score < table[lowest].score) lowest = i;
    return lowest;
}

}  // namespace

bool EarnsPlace(const RankingTableData& table, int score) { return score > table[LowestEntry(table)].score; }

bool InsertScore(RankingTableData& table, int score, const char* name) {
    if (!EarnsPlace(table, score)) return false;
    // The lowest score drops, wherever a hand-made file put it.
    RankingEntry& dropped = table[LowestEntry(table)];
    dropped.score = score;
    std::memset(dropped.name, 0, sizeof dropped.name);
    std::strncpy(dropped.name, name, kRankingNameMax);
    for (int i = 0; i < kRankingSize - 1; ++i)
        for (int j = i + 1; j < kRankingSize; ++j)
            if (table[i].score <= table[j].score) std::swap(table[i], table[j]);
    AssignPlaces(table);
    return true;
}

namespace {

// LoadRanking's work; says what the file on disk holds for a save to come.
OnDisk Load() {
    const std::string& path = RankingFilePath();
    OnDisk disk;
    ParsedRanking parsed;
    disk.status = ReadRankingFile(path, &parsed, &disk.why);
    disk.skipped = disk.status == RankingReadStatus::Ok && parsed.skipped;
    if (Unsaved()) {
        RankingTable = *Unsaved();
        return disk;
    }
    switch (disk.status) {
    case RankingReadStatus::Missing:
        kit::Log("no ranking file yet, writing the default ranking to %s", path.c_str());
        RankingTable = DefaultRanking();
        Save(RankingTable, disk);
        return OnDisk{};
    case RankingReadStatus::Failed:
        kit::Log("showing the default ranking: %s", disk.why.c_str());
        RankingTable = DefaultRanking();
        return disk;
    case RankingReadStatus::Ok:
        break;
    }
    for (const std::string& problem : parsed.problems) kit::Log("%s %s", path.c_str(), problem.c_str());
    CompleteRanking(parsed, &RankingTable);
    return disk;
}

}  // namespace

void LoadRanking() { Load(); }

void RegisterScore(int score, const char* name) {
    OnDisk disk = Load();
    if (!InsertScore(RankingTable, score, name)) return;
    Save(RankingTable, disk);
}
