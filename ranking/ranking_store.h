// Durable reading and writing of the ranking file.
#pragma once

#include <string>
#include <vector>

#include "ranking/ranking_format.h"
#include "ranking/ranking_table.h"

enum class RankingReadStatus { Ok, Missing, Failed };

// Reads the whole file, however long, into *parsed.
RankingReadStatus ReadRankingFile(const std::string& path, ParsedRanking* parsed, std::string* why);

// Holds the advisory lock (flock) on path.lock for its lifetime, so that two
// games saving at once take turns at reading, merging and writing the file.
// It waits for another game's save for a few seconds at most; when the lock
// cannot be had (a file system without locks, a folder that cannot hold the
// lock file) Held() is false and Why() says why: the caller goes on alone.
class RankingFileLock {
public:
    explicit RankingFileLock(const std::string& rankingPath);
    ~RankingFileLock();
    RankingFileLock(const RankingFileLock&) = delete;
    RankingFileLock& operator=(const RankingFileLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    const std::string& Why() const { return why_; }

private:
    int fd_ = -1;
    std::string why_;
};

// Writes the table into a file of this process's own beside path
// (path.PID.new), syncs it, renames it over
// path and syncs the folder. With keepOld the file at path is first copied to
// the first free one of path.bak, path.bak2, ... (never over an older backup).
// On failure the old file is untouched, the half-written ones are removed and
// *why says what failed. *notes gets what the log should tell besides: where
// the backup went, or a folder that could not be synced.
bool SaveRankingFile(const std::string& path, const RankingTableData& table, bool keepOld, std::string* why,
                     std::vector<std::string>* notes);

// Removes the temporary files of saves whose process has ended (path.PID.new,
// and path.new of older builds once it is a minute old); call it only while
// holding the lock, when no live save can be between its steps. *removed gets
// their names.
void RemoveDeadSaves(const std::string& path, std::vector<std::string>* removed);

// For tests: called at each step of a save as it is reached, by name
// ("start", "locked", "merged", "written", "replaced").
void SetRankingSaveStepHook(void (*hook)(const char* step));
void RankingSaveStep(const char* step);
