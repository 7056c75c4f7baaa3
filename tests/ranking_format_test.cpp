#include <gtest/gtest.h>

#include <string>

#include "ranking/default_ranking.h"
#include "ranking/ranking_format.h"

namespace {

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

TEST(RankingFormat, ReadsWindowsLineEndsAndTrailingBlankLines) {
    const ParsedRanking parsed =
        ParseRanking("1         5  Pitapita\r\n2         4   Usapyon\r\n3         3     Mochi\r\n"
                     "4         2  Kumachan\r\n5         1    Hiyoko\r\n\r\n\n");
    EXPECT_TRUE(parsed.problems.empty());
    EXPECT_EQ(parsed.entries.size(), 5u);
}

struct LineCase {
    const char* line;
    bool valid;
};

// ctest shows the line, not the struct's bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class RankingLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(RankingLineTest, TakesOnlyLinesTheGameCouldHaveWritten) {
    const ParsedRanking parsed = ParseRanking(GetParam().line);
    EXPECT_EQ(parsed.entries.size(), GetParam().valid ? 1u : 0u) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Ranking, RankingLineTest,
    testing::Values(LineCase{"1      1234       ABC", true},
                    LineCase{"12147483647       ABC", true},         // ten digits touch the place
                    LineCase{"1 2147483648 ABC", false},             // beyond a 32-bit score
                    LineCase{"1 99999999999999999999 ABC", false},   // far beyond
                    LineCase{"1 -5 ABC", false},                     // the game never scores below 0
                    LineCase{"0 5 ABC", false}, LineCase{"6 5 ABC", false}, LineCase{"x 5 ABC", false},
                    LineCase{"1 5", false},                          // blank name
                    LineCase{"1 5 ABCDEFGHIJ", false},               // ten characters
                    LineCase{"1 5 AB-C", false},                     // not on the keyboard
                    LineCase{"1 5 ABC extra", false}, LineCase{"1 5x ABC", false},
                    LineCase{"1 5 A\xff\xfe", false},
                    LineCase{"", false}));

TEST(RankingFormat, EmbeddedNulIsRejectedNotTruncated) {
    const ParsedRanking parsed = ParseRanking(std::string_view("1 5 A\0B\n", 8));
    EXPECT_TRUE(parsed.entries.empty());
}

TEST(RankingFormat, SaysWhichLinesWereRejected) {
    const ParsedRanking parsed = ParseRanking("1 5 A\n2 4\n3 3 C\n");
    EXPECT_EQ(parsed.entries.size(), 2u);
    ASSERT_EQ(parsed.problems.size(), 2u);
    EXPECT_EQ(parsed.problems[0], "line 2: the name is missing");
    EXPECT_EQ(parsed.problems[1], "only 2 valid entries of five");
}

TEST(RankingFormat, IgnoresEntriesAfterTheFifth) {
    const ParsedRanking parsed = ParseRanking(FormatRanking(DefaultRanking()) + "1 99 Cheat\n");
    EXPECT_EQ(parsed.entries.size(), 5u);
    EXPECT_EQ(parsed.problems.size(), 1u);
}

TEST(CompleteRanking, FillsGapsFromTheDefaultAndRestoresOrderAndPlaces) {
    const ParsedRanking parsed = ParseRanking("3 2 Low\n1 7 High\n");
    RankingTableData table{};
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

TEST(CompleteRanking, LeavesAValidFileAsItIs) {
    RankingTableData table{};
    EXPECT_FALSE(CompleteRanking(ParseRanking(FormatRanking(DefaultRanking())), &table));
    EXPECT_EQ(FormatRanking(table), FormatRanking(DefaultRanking()));
}

TEST(CompleteRanking, RepairsPlacesThatDoNotMatchTheScores) {
    RankingTableData table{};
    EXPECT_TRUE(CompleteRanking(ParseRanking("1 5 A\n1 4 B\n3 3 C\n4 2 D\n5 1 E\n"), &table));
    EXPECT_EQ(table[1].place, 2);
}

TEST(DefaultRanking, MatchesTheShippedFile) {
    FILE* file = std::fopen(PITAPITA_SOURCE_DIR "/data/rankingdata.txt", "r");
    ASSERT_NE(file, nullptr);
    char buffer[512];
    const size_t n = std::fread(buffer, 1, sizeof buffer, file);
    std::fclose(file);
    EXPECT_EQ(std::string(buffer, n), FormatRanking(DefaultRanking()));
    const ParsedRanking parsed = ParseRanking(std::string(buffer, n));
    EXPECT_TRUE(parsed.problems.empty());
}

}  // namespace
