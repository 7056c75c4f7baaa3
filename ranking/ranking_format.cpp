#include "ranking/ranking_format.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "ranking/default_ranking.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool IsKeyboardChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// A whole word of an optional sign and digits that fits the 32-bit score.
bool ReadScore(std::string_view text, size_t length, int32_t* score) {
    if (text.size() != length) return false;  // longer than any such number
    size_t pos = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) pos = 1;
    if (pos == text.size()) return false;
    int64_t value = 0;
    for (; pos < text.size(); ++pos) {
        if (text[pos] < '0' || text[pos] > '9') return false;
        value = value * 10 + (text[pos] - '0');
        if (value > int64_t{INT32_MAX} + 1) return false;
    }
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return false;
    *score = static_cast<int32_t>(value);
    return true;
}

// A word as the log can show it: printable ASCII kept, other bytes as \xNN.
std::string Quoted(const std::string& text, size_t length) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size() && i < 24; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    if (length > 24) out += "...";
    return out + "\"";
}

constexpr int kProblemsShown = 5;

}  // namespace

void RankingReader::Feed(std::string_view bytes) {
    for (const char c : bytes) {
        if (done_) return;
        if (IsSpace(c)) {
            if (inWord_) EndWord();
            // CR LF is one line end; a lone CR or LF is one too.
            if (c == '\r' || (c == '\n' && !lastWasCr_)) ++line_;
            if (c == '\r' || c == '\n') lineEndSeen_ = true;
            lastWasCr_ = c == '\r';
            continue;
        }
        lastWasCr_ = false;
        if (!inWord_) {
            inWord_ = true;
            current_ = Word{};
            current_.line = line_;
            current_.afterLineEnd = lineEndSeen_;
            lineEndSeen_ = false;
        }
        if (current_.text.size() < kKeep) current_.text.push_back(c);
        ++current_.length;
    }
}

void RankingReader::EndWord() {
    inWord_ = false;
    words_.push_back(std::move(current_));
    Assemble(false);
}

void RankingReader::Skip(const Word& word, const char* why) {
    parsed_.skipped = true;
    if (++skippedWords_ <= kProblemsShown)
        parsed_.problems.push_back("line " + std::to_string(word.line) + ": passed over " +
                                   Quoted(word.text, word.length) + ", " + why);
}

// Takes entries off the front of the words read so far. A word that cannot
// start an entry is passed over and the next one tried, so one damaged field
// costs only its own entry.
void RankingReader::Assemble(bool atEnd) {
    while (!words_.empty() && !done_) {
        const Word& first = words_.front();
        if (parsed_.entries.size() == kRankingSize) {
            parsed_.skipped = true;
            parsed_.problems.push_back("line " + std::to_string(first.line) +
                                       " and after: more than five entries, not read");
            words_.clear();
            done_ = true;
            return;
        }
        const bool digit = first.text[0] >= '0' && first.text[0] <= '9';
        // "%1d%10d" runs the place into a score of ten characters or more.
        const bool joined = digit && first.length > 10;
        if (!digit || (first.length > 1 && !joined)) {
            Skip(first, "not a one-digit place");
            words_.pop_front();
            continue;
        }
        const size_t need = joined ? 2 : 3;
        if (words_.size() < need) {
            if (!atEnd) return;
            Skip(first, "an entry cut short by the end of the file");
            words_.pop_front();
            continue;
        }
        // An entry lies on one line: a blank field must not pull in the next
        // line's words, which would cost that line's entry too.
        if (std::any_of(words_.begin() + 1, words_.begin() + static_cast<std::ptrdiff_t>(need),
                        [](const Word& w) { return w.afterLineEnd; })) {
            Skip(first, "the line ends before the name");
            words_.pop_front();
            continue;
        }
        int32_t score = 0;
        const bool scored = joined ? ReadScore(std::string_view(first.text).substr(1), first.length - 1, &score)
                                   : ReadScore(words_[1].text, words_[1].length, &score);
        if (!scored) {
            Skip(first, "no 32-bit score after the place");
            words_.pop_front();
            continue;
        }
        const Word& name = words_[need - 1];
        if (std::any_of(name.text.begin(), name.text.end(), IsControl)) {
            Skip(first, "the name holds a control character");
            words_.pop_front();
            continue;
        }
        RankingEntry entry;
        entry.place = first.text[0] - '0';
        entry.score = score;
        std::memcpy(entry.name, name.text.data(), std::min<size_t>(name.text.size(), kRankingNameMax));
        if (name.length > kRankingNameMax) {
            parsed_.skipped = true;
            parsed_.problems.push_back("line " + std::to_string(name.line) + ": the name " +
                                       Quoted(name.text, name.length) + " is longer than 9 bytes, cut to 9");
        }
        parsed_.entries.push_back(entry);
        words_.erase(words_.begin(), words_.begin() + static_cast<std::ptrdiff_t>(need));
    }
}

ParsedRanking RankingReader::Finish() {
    if (inWord_) EndWord();
    Assemble(true);
    if (skippedWords_ > kProblemsShown)
        parsed_.problems.push_back("and " + std::to_string(skippedWords_ - kProblemsShown) + " more words passed over");
    if (parsed_.entries.size() < kRankingSize)
        parsed_.problems.push_back("only " + std::to_string(parsed_.entries.size()) +
                                   " entries of five; the default ranking fills the rest");
    return std::move(parsed_);
}

ParsedRanking ParseRanking(std::string_view text) {
    RankingReader reader;
    reader.Feed(text);
    return reader.Finish();
}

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

bool CompleteRanking(const ParsedRanking& parsed, RankingTableData* table) {
    const size_t have = std::min(parsed.entries.size(), size_t{kRankingSize});
    std::copy_n(parsed.entries.begin(), have, table->begin());
    if (have == kRankingSize) return false;
    // The default ranking fills the gaps from the top, as a new player's would.
    std::copy_n(DefaultRanking().begin(), kRankingSize - have, table->begin() + have);
    std::stable_sort(table->begin(), table->end(),
                     [](const RankingEntry& a, const RankingEntry& b) { return a.score > b.score; });
    AssignPlaces(*table);
    return true;
}
