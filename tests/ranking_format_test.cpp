/*
 * Pins down the text form of the ranking: how five entries are written, and which text is read
 * back, cut or passed over. FormatRanking turns a table into text and ParseRanking turns text into
 * entries, a list of problems and a skipped flag. RankingReader does the same reading for text
 * that comes in pieces, through calls to Feed and then one Finish. CompleteRanking comes last and
 * makes a full table of what was parsed, borrowing from DefaultRanking where entries are lacking.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ranking/default_ranking.h"
#include "ranking/ranking_format.h"

namespace {

// A line is 22 bytes: one for the place, ten for the score, ten for the name and the newline, with
// score and name set to the right. So the second line starts at offset 22.
TEST(RankingFormat, WritesPlaceScoreAndNameInTheirWidths) {
    RankingTableData table = DefaultRanking();
    table[0] = {1, "ABC", 1234};
    table[1] = {2, "ABCDEFGHI", 1234567890};
    const std::string text = FormatRanking(table);
    EXPECT_EQ(text.substr(0, 22), "1      1234       ABC\n");
    EXPECT_EQ(text.substr(22, 22), "21234567890 ABCDEFGHI\n");
}

TEST(RankingFormat, WhatTheGameWritesReadsBackIdentically) {
    RankingTableData table{};
    // The ten digits of the largest 32-bit score stand directly against the place, so the reader
    // has to split 12147483647 into 1 and 2147483647.
    table[0] = {1, "ABCDEFGHI", 2147483647};
    table[1] = {2, "x", 1234567890};
    table[2] = {2, "Zz9", 1234567890};
    table[3] = {4, "a", 7};
    table[4] = {5, "0", 0};
    const ParsedRanking parsed = ParseRanking(FormatRanking(table));
    EXPECT_TRUE(parsed.problems.empty());
    ASSERT_EQ(parsed.entries.size(), 5u);
    for (int i = 0; i < kRankingSize; ++i) {
        EXPECT_EQ(parsed.entries[i].place, table[i].place);
        EXPECT_STREQ(parsed.entries[i].name, table[i].name);
        EXPECT_EQ(parsed.entries[i].score, table[i].score);
    }
}

// The same five entries however a person or another build laid them out.
TEST(RankingFormat, ReadsFiveEntriesWhateverTheWhiteSpaceBetweenThem) {
    // The last two layouts end right after Hiyoko, so the end of the text has to complete the
    // fifth entry just as white space would.
    const char* layouts[] = {
        "1         5  Pitapita\r\n2         4   Usapyon\r\n3         3     Mochi\r\n"
        "4         2  Kumachan\r\n5         1    Hiyoko\r\n\r\n\n",
        "1 5 Pitapita\r2 4 Usapyon\r3 3 Mochi\r4 2 Kumachan\r5 1 Hiyoko\r",
        "1 5 Pitapita 2 4 Usapyon 3 3 Mochi 4 2 Kumachan 5 1 Hiyoko",
        "\n\n\t1\t5\tPitapita\n2 4 Usapyon\v3 3 Mochi\f4 2 Kumachan\n\n5 1 Hiyoko",
    };
    for (const char* text : layouts) {
        const ParsedRanking parsed = ParseRanking(text);
        EXPECT_FALSE(parsed.skipped) << text;
        EXPECT_TRUE(parsed.problems.empty()) << text;
        ASSERT_EQ(parsed.entries.size(), 5u) << text;
        for (int i = 0; i < kRankingSize; ++i) {
            EXPECT_EQ(parsed.entries[i].place, DefaultRanking()[i].place) << text;
            EXPECT_EQ(parsed.entries[i].score, DefaultRanking()[i].score) << text;
            EXPECT_STREQ(parsed.entries[i].name, DefaultRanking()[i].name) << text;
        }
    }
}

// One input line and what ParseRanking should make of it. With place -1 the score and name are not
// compared, but skipped still is. A line can give an entry and set skipped too, as when a long
// name is cut.
struct LineCase {
    const char* line;
    int place;  // -1: no entry
    int score;
    const char* name;
    bool skipped;
};

// ctest shows the line, not the struct's bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class RankingLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(RankingLineTest, ReadsWhatIsPlainlyAPlaceAScoreAndAName) {
    const LineCase& c = GetParam();
    const ParsedRanking parsed = ParseRanking(c.line);
    EXPECT_EQ(parsed.skipped, c.skipped);
    if (c.place < 0) {
        EXPECT_TRUE(parsed.entries.empty());
        return;
    }
    ASSERT_EQ(parsed.entries.size(), 1u);
    EXPECT_EQ(parsed.entries[0].place, c.place);
    EXPECT_EQ(parsed.entries[0].score, c.score);
    EXPECT_STREQ(parsed.entries[0].name, c.name);
}

// The score limits are exact: -2147483648 is read, 2147483648 is not, and the twenty-digit number,
// too large even for 64 bits, must not wrap round into range. "15 100 ABC" must not turn into
// place 1, score 5 and name "100", although a score may touch its place in the ten-digit and
// negative cases. In names, bytes from 0x80 up pass through unchanged, while the control byte 0x01
// costs the entry.
INSTANTIATE_TEST_SUITE_P(
    Ranking, RankingLineTest,
    testing::Values(LineCase{"1      1234       ABC", 1, 1234, "ABC", false},
                    LineCase{"12147483647       ABC", 1, 2147483647, "ABC", false},  // ten digits touch the place
                    LineCase{"5-123456789 ABC", 5, -123456789, "ABC", false},
                    LineCase{"0 5 ABC", 0, 5, "ABC", false},  // shown as it is: white rows
                    LineCase{"9 5 ABC", 9, 5, "ABC", false},
                    LineCase{"1 +7 ABC", 1, 7, "ABC", false},
                    LineCase{"1 -5 ABC", 1, -5, "ABC", false},
                    LineCase{"1 007 ABC", 1, 7, "ABC", false},
                    LineCase{"1 5 Ev-lyn!", 1, 5, "Ev-lyn!", false},
                    LineCase{"1 5 J\xc3\xbcrgen", 1, 5, "J\xc3\xbcrgen", false},
                    LineCase{"1 5 \x83\x5c\x83\x74\x83\x67", 1, 5, "\x83\x5c\x83\x74\x83\x67", false},
                    LineCase{"1 5 ABCDEFGHI", 1, 5, "ABCDEFGHI", false},
                    LineCase{"1 5 ABCDEFGHIJ", 1, 5, "ABCDEFGHI", true},  // cut, the rest kept in the backup
                    LineCase{"1 -2147483648 ABC", 1, INT32_MIN, "ABC", false},
                    LineCase{"1 2147483648 ABC", -1, 0, "", true},  // beyond a 32-bit score
                    LineCase{"1 99999999999999999999 ABC", -1, 0, "", true},
                    LineCase{"15 100 ABC", -1, 0, "", true},  // two digits are no one-digit place
                    LineCase{"x 5 ABC", -1, 0, "", true},
                    LineCase{"1 5", -1, 0, "", true},
                    LineCase{"1 5x ABC", -1, 0, "", true},
                    LineCase{"1 5 A\x01B", -1, 0, "", true},
                    LineCase{"1 5 ABC extra", 1, 5, "ABC", true},
                    LineCase{"", -1, 0, "", false}));

TEST(RankingFormat, EmbeddedNulIsRejectedNotTruncated) {
    // The length 8 is given because a view made from the bare literal would end at the NUL and
    // hold only "1 5 A", a valid entry.
    const ParsedRanking parsed = ParseRanking(std::string_view("1 5 A\0B\n", 8));
    EXPECT_TRUE(parsed.entries.empty());
    EXPECT_TRUE(parsed.skipped);
}

// The scanner would take the next line's place digit for the blank name and
// lose that line's score too.
TEST(RankingFormat, ABlankNameCostsOnlyItsOwnEntry) {
    const ParsedRanking parsed = ParseRanking("1 5 A\n2 4\n3 3 C\n");
    ASSERT_EQ(parsed.entries.size(), 2u);
    EXPECT_STREQ(parsed.entries[1].name, "C");
    EXPECT_EQ(parsed.entries[1].score, 3);
    EXPECT_TRUE(parsed.skipped);
    ASSERT_EQ(parsed.problems.size(), 3u);
    EXPECT_EQ(parsed.problems[0], "line 2: passed over \"2\", the line ends before the name");
    EXPECT_EQ(parsed.problems[1], "line 2: passed over \"4\", the line ends before the name");
    EXPECT_EQ(parsed.problems[2], "only 2 entries of five; the default ranking fills the rest");
}

TEST(RankingFormat, ASixthEntryIsNotReadButCountsAsSkipped) {
    // The extra line has the highest score, 99 against a default best of 5, yet the first five in
    // file order are kept.
    const ParsedRanking parsed = ParseRanking(FormatRanking(DefaultRanking()) + "1 99 Cheat\n");
    EXPECT_EQ(parsed.entries.size(), 5u);
    EXPECT_EQ(parsed.entries[0].score, DefaultRanking()[0].score);
    EXPECT_TRUE(parsed.skipped);
}

// A file is read in pieces: a word, a CR LF or a number cut at any byte must
// read as if whole.
TEST(RankingFormat, ReadingInPiecesGivesTheSameAsReadingWhole) {
    const std::string text = "1 500 Evelyn\r\n2 +400 J\xc3\xbcrgen\r\n3 300 ABCDEFGHIJK\r4 200\r\n"
                             "5 200 D\n12147483647 Big 0 9 Six";
    const ParsedRanking whole = ParseRanking(text);
    // One-byte pieces cut everywhere, also between CR and LF, which must still count as one line
    // end or the line numbers in problems would differ. The eleven-byte words are longer than
    // every piece size tried, so each size splits them.
    for (size_t piece = 1; piece <= 7; ++piece) {
        RankingReader reader;
        for (size_t at = 0; at < text.size(); at += piece) reader.Feed(std::string_view(text).substr(at, piece));
        const ParsedRanking pieces = reader.Finish();
        ASSERT_EQ(pieces.entries.size(), whole.entries.size()) << piece;
        for (size_t i = 0; i < whole.entries.size(); ++i) {
            EXPECT_EQ(pieces.entries[i].place, whole.entries[i].place) << piece;
            EXPECT_EQ(pieces.entries[i].score, whole.entries[i].score) << piece;
            EXPECT_STREQ(pieces.entries[i].name, whole.entries[i].name) << piece;
        }
        EXPECT_EQ(pieces.problems, whole.problems) << piece;
        EXPECT_EQ(pieces.skipped, whole.skipped) << piece;
    }
    // The comparison above would pass if both ways were wrong alike, so the whole reading is
    // checked against fixed values as well.
    ASSERT_EQ(whole.entries.size(), 5u);
    EXPECT_STREQ(whole.entries[2].name, "ABCDEFGHI");
    EXPECT_STREQ(whole.entries[4].name, "Big");
    EXPECT_EQ(whole.problems.front(), "line 3: the name \"ABCDEFGHIJK\" is longer than 9 bytes, cut to 9");
    EXPECT_EQ(whole.problems[1], "line 4: passed over \"4\", the line ends before the name");
}

TEST(CompleteRanking, FillsGapsFromTheDefaultAndRestoresOrderAndPlaces) {
    const ParsedRanking parsed = ParseRanking("3 2 Low\n1 7 High\n");
    RankingTableData table{};
    // True says that entries had to be filled in; a file with all five gives false. Places are
    // assigned anew after the sort: Low was read with place 3 and ends with 5.
    EXPECT_TRUE(CompleteRanking(parsed, &table));
    // The default's top three (5, 4, 3) fill the gaps, then everything is sorted.
    const int scores[] = {7, 5, 4, 3, 2};
    const int places[] = {1, 2, 3, 4, 5};
    for (int i = 0; i < kRankingSize; ++i) {
        EXPECT_EQ(table[i].score, scores[i]) << i;
        EXPECT_EQ(table[i].place, places[i]) << i;
    }
    EXPECT_STREQ(table[0].name, "High");
    EXPECT_STREQ(table[4].name, "Low");
}

// The ranking view's colours follow the places in the file.
TEST(CompleteRanking, KeepsFiveEntriesAsTheyStand) {
    struct Case {
        const char* file;
        int places[kRankingSize];
        int scores[kRankingSize];
    };
    // Sorting or renumbering would change each of these: the first would get places 1 to 5, the
    // second lets unequal scores share a place, and the third runs from the lowest score to the
    // highest.
    const Case cases[] = {
        {"0 500 A\n0 400 B\n0 300 C\n0 200 D\n0 100 E\n", {0, 0, 0, 0, 0}, {500, 400, 300, 200, 100}},
        {"1 5 A\n1 4 B\n3 3 C\n4 2 D\n4 1 E\n", {1, 1, 3, 4, 4}, {5, 4, 3, 2, 1}},
        {"5 100 E\n4 200 D\n3 300 C\n2 400 B\n1 500 A\n", {5, 4, 3, 2, 1}, {100, 200, 300, 400, 500}},
    };
    for (const Case& c : cases) {
        RankingTableData table{};
        EXPECT_FALSE(CompleteRanking(ParseRanking(c.file), &table)) << c.file;
        for (int i = 0; i < kRankingSize; ++i) {
            EXPECT_EQ(table[i].place, c.places[i]) << c.file << i;
            EXPECT_EQ(table[i].score, c.scores[i]) << c.file << i;
        }
    }
}

TEST(DefaultRanking, MatchesTheShippedFile) {
    FILE* file = std::fopen(PITAPITA_SOURCE_DIR "/data/rankingdata.txt", "r");
    ASSERT_NE(file, nullptr);
    char buffer[512];
    const size_t n = std::fread(buffer, 1, sizeof buffer, file);
    std::fclose(file);
    // Five lines of 22 bytes make 110, well within the buffer. The built-in default and the data
    // file have to be changed together, or this comparison fails.
    EXPECT_EQ(std::string(buffer, n), FormatRanking(DefaultRanking()));
    const ParsedRanking parsed = ParseRanking(std::string(buffer, n));
    EXPECT_TRUE(parsed.problems.empty());
}

}  // namespace
