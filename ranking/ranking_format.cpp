#include "ranking/ranking_format.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "ranking/default_ranking.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

bool IsKeyboardChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Reads one line the way "%1d%10d%10s" scans a line the game wrote: the place
// is one character, the score at most ten, the name one word. Stricter than
// the scanner, which would run on into the next line or read part of a
// number: whatever a game could not have written is rejected with a reason.
bool ParseLine(std::string_view line, RankingEntry* entry, const char** why) {
    size_t pos = 0;
    auto skipSpace = [&] {
        while (pos < line.size() && IsSpace(line[pos])) ++pos;
    };
    skipSpace();
    if (pos == line.size() || line[pos] < '1' || line[pos] > '5') {
        *why = "the place is not a digit 1..5";
        return false;
    }
    const int place = line[pos++] - '0';

    skipSpace();
    const size_t scoreStart = pos;
    while (pos < line.size() && pos - scoreStart < 10 && line[pos] >= '0' && line[pos] <= '9') ++pos;
    if (pos == scoreStart || (pos < line.size() && !IsSpace(line[pos]))) {
        *why = "the score is not a number from 0 to 2147483647";
        return false;
    }
    int64_t score = 0;
    std::from_chars(line.data() + scoreStart, line.data() + pos, score);  // at most 10 digits: fits
    if (score > INT32_MAX) {
        *why = "the score is not a number from 0 to 2147483647";
        return false;
    }

    skipSpace();
    const size_t nameStart = pos;
    while (pos < line.size() && !IsSpace(line[pos])) ++pos;
    const std::string_view name = line.substr(nameStart, pos - nameStart);
    if (name.empty()) {
        *why = "the name is missing";
        return false;
    }
    if (!IsRankingName(name)) {
        *why = "the name is not 1..9 letters and digits";
        return false;
    }
    skipSpace();
    if (pos != line.size()) {
        *why = "there is more after the name";
        return false;
    }

    entry->place = place;
    entry->score = static_cast<int32_t>(score);
    std::memset(entry->name, 0, sizeof entry->name);
    std::memcpy(entry->name, name.data(), name.size());
    return true;
}

bool KeepsInvariant(const RankingTableData& table) {
    RankingTableData placed = table;
    AssignPlaces(placed);
    for (int i = 0; i < kRankingSize; ++i) {
        if (i > 0 && table[i - 1].score < table[i].score) return false;
        if (placed[i].place != table[i].place) return false;
    }
    return true;
}

}  // namespace

bool IsRankingName(std::string_view name) {
    return !name.empty() && name.size() <= kRankingNameMax && std::all_of(name.begin(), name.end(), IsKeyboardChar);
}

std::string FormatRanking(const RankingTableData& table) {
    std::string text;
    for (const RankingEntry& e : table) {
        char line[64];
        // "%10.9s" is "%10s" for every name the game holds, and cannot read
        // past a name that lost its terminator.
        const int n = std::snprintf(line, sizeof line, "%1d%10d%10.9s\n", e.place, e.score, e.name);
        text.append(line, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof line) - 1)));
    }
    return text;
}

ParsedRanking ParseRanking(std::string_view text) {
    ParsedRanking parsed;
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        if (std::all_of(line.begin(), line.end(), IsSpace)) continue;  // blank lines carry nothing
        if (parsed.entries.size() == kRankingSize) {
            parsed.problems.push_back("line " + std::to_string(lineNumber) + " and after: more than five entries, ignored");
            break;
        }
        RankingEntry entry;
        const char* why = "";
        if (ParseLine(line, &entry, &why))
            parsed.entries.push_back(entry);
        else
            parsed.problems.push_back("line " + std::to_string(lineNumber) + ": " + why);
    }
    if (parsed.entries.size() < kRankingSize)
        parsed.problems.push_back("only " + std::to_string(parsed.entries.size()) + " valid entries of five");
    return parsed;
}

bool CompleteRanking(const ParsedRanking& parsed, RankingTableData* table) {
    const size_t have = std::min(parsed.entries.size(), size_t{kRankingSize});
    std::copy_n(parsed.entries.begin(), have, table->begin());
    // The default ranking fills the gaps from the top, as a new player's would.
    std::copy_n(DefaultRanking().begin(), kRankingSize - have, table->begin() + have);
    if (have == kRankingSize && KeepsInvariant(*table)) return false;
    std::stable_sort(table->begin(), table->end(),
                     [](const RankingEntry& a, const RankingEntry& b) { return a.score > b.score; });
    AssignPlaces(*table);
    return true;
}
