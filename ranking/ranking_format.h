// The text form of the ranking file: five lines of "%1d%10d%10s\n" (place,
// score right-aligned in 10, name right-aligned in 10). The reader takes what
// a person or another build could have written as well: five entries of a
// one-digit place, a number and a word, separated by any white space, each
// entry on one line (a line may hold several; LF, CR LF and CR end lines).
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "ranking/ranking_table.h"

std::string FormatRanking(const RankingTableData& table);

struct ParsedRanking {
    std::vector<RankingEntry> entries;  // at most five, in file order, as they stand in the file
    std::vector<std::string> problems;  // what was passed over or changed, for the log
    // The file holds something that the entries do not (an unreadable word, a
    // cut name, a sixth entry): its bytes must be kept before it is rewritten.
    bool skipped = false;
};

// Reads the ranking text piece by piece, so a file of any length is read
// whole in little memory, whatever its line ends (LF, CR LF or CR).
class RankingReader {
public:
    void Feed(std::string_view bytes);
    // True once five entries and something after them were seen: the rest of
    // the file cannot change the result.
    bool Done() const { return done_; }
    ParsedRanking Finish();

private:
    struct Word {
        std::string text;  // the first kKeep bytes of the word
        size_t length = 0;
        int line = 0;
        bool afterLineEnd = false;  // a line end lies between it and the word before
    };
    static constexpr size_t kKeep = 64;

    void EndWord();
    void Assemble(bool atEnd);
    void Skip(const Word& word, const char* why);

    ParsedRanking parsed_;
    std::deque<Word> words_;
    Word current_;
    bool inWord_ = false;
    bool lineEndSeen_ = false;
    bool lastWasCr_ = false;
    int line_ = 1;
    int skippedWords_ = 0;
    bool done_ = false;
};

ParsedRanking ParseRanking(std::string_view text);

// A name the on-screen keyboard can type: 1..9 of A-Z, a-z, 0-9.
bool IsRankingName(std::string_view name);

// Makes the table to show from a parse. Five entries are taken as they stand,
// in file order with the file's places. Fewer are filled from the default
// ranking, then sorted (stable, highest first) and placed afresh. Returns true
// when fewer than five entries were read.
bool CompleteRanking(const ParsedRanking& parsed, RankingTableData* table);
