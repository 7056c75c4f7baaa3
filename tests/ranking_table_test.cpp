/*
 * Checks how a new score enters the five-row ranking, and in what order and with what places the
 * rows end. TableOf builds a table with its places assigned, InsertScore changes it in place and
 * tells whether the score got in, and Names, Scores and Places then take the columns out as
 * vectors for comparison. A score must beat the lowest held one to be entered.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ranking/ranking_table.h"

namespace {

struct Row {
    const char* name;
    int score;
};

RankingTableData TableOf(const std::vector<Row>& rows) {
    // The zeroed table matters because strncpy adds no terminator to a name that fills
    // kRankingNameMax bytes. The rows must not outnumber the table's entries.
    RankingTableData table{};
    for (size_t i = 0; i < rows.size(); ++i) {
        std::strncpy(table[i].name, rows[i].name, kRankingNameMax);
        table[i].score = rows[i].score;
    }
    AssignPlaces(table);
    return table;
}

// Copies into std::string so that names are compared by content, not by address.
std::vector<std::string> Names(const RankingTableData& t) {
    std::vector<std::string> names;
    for (const RankingEntry& e : t) names.emplace_back(e.name);
    return names;
}
std::vector<int> Scores(const RankingTableData& t) {
    std::vector<int> scores;
    for (const RankingEntry& e : t) scores.push_back(e.score);
    return scores;
}
std::vector<int> Places(const RankingTableData& t) {
    std::vector<int> places;
    for (const RankingEntry& e : t) places.push_back(e.place);
    return places;
}

struct InsertCase {
    const char* what;
    std::vector<Row> before;
    int score;
    std::vector<std::string> names;
    std::vector<int> scores;
    std::vector<int> places;
};

// ctest shows the case, not the struct's bytes.
void PrintTo(const InsertCase& c, std::ostream* os) { *os << c.what; }

class InsertScoreTest : public testing::TestWithParam<InsertCase> {};

TEST_P(InsertScoreTest, SortsByExchangeAndSharesPlaces) {
    const InsertCase& c = GetParam();
    RankingTableData table = TableOf(c.before);
    EXPECT_TRUE(InsertScore(table, c.score, "New"));
    EXPECT_EQ(Names(table), c.names);
    EXPECT_EQ(Scores(table), c.scores);
    EXPECT_EQ(Places(table), c.places);
}

// The expected orders are those of putting New in the lowest row's slot and then exchanging two
// rows whenever the later score is greater or equal. In the first case A B C D New becomes A B New
// D C when 300 meets 300, then C passes D, giving A B New C D. A place is one more than the number
// of higher scores, so 600, 500, 500, 300, 300 get 1, 2, 2, 4, 4.
INSTANTIATE_TEST_SUITE_P(
    Ranking, InsertScoreTest,
    testing::Values(
        InsertCase{"a new score equal to a held one goes above it, the last drops out",
                   {{"A", 500}, {"B", 400}, {"C", 300}, {"D", 200}, {"E", 100}},
                   300,
                   {"A", "B", "New", "C", "D"},
                   {500, 400, 300, 300, 200},
                   {1, 2, 3, 3, 5}},
        InsertCase{"a new top score reverses both older ties",
                   {{"A", 500}, {"B", 500}, {"C", 300}, {"D", 300}, {"E", 100}},
                   600,
                   {"New", "B", "A", "D", "C"},
                   {600, 500, 500, 300, 300},
                   {1, 2, 2, 4, 4}},
        InsertCase{"all zero and a new 1",
                   {{"A", 0}, {"B", 0}, {"C", 0}, {"D", 0}, {"E", 0}},
                   1,
                   {"New", "D", "C", "B", "A"},
                   {1, 0, 0, 0, 0},
                   {1, 2, 2, 2, 2}},
        InsertCase{"in a file of rising scores the lowest drops, not the fifth",
                   {{"E", 100}, {"D", 200}, {"C", 300}, {"B", 400}, {"A", 500}},
                   250,
                   {"A", "B", "C", "New", "D"},
                   {500, 400, 300, 250, 200},
                   {1, 2, 3, 4, 5}},
        InsertCase{"the lowest in the middle of an unsorted file drops",
                   {{"A", 300}, {"B", 100}, {"C", 500}, {"D", 200}, {"E", 400}},
                   150,
                   {"C", "E", "A", "D", "New"},
                   {500, 400, 300, 200, 150},
                   {1, 2, 3, 4, 5}}),
    [](const testing::TestParamInfo<InsertCase>& info) { return "Case" + std::to_string(info.index); });

TEST(InsertScore, AScoreEqualToTheFifthIsNotEntered) {
    RankingTableData table = TableOf({{"A", 5}, {"B", 4}, {"C", 3}, {"D", 2}, {"E", 2}});
    const RankingTableData before = table;
    EXPECT_FALSE(InsertScore(table, 2, "New"));
    // D and E tie, so a sort that exchanges equal scores would swap them; the unchanged names show
    // that a refused score leaves the order alone.
    EXPECT_EQ(Names(table), Names(before));
    EXPECT_EQ(Scores(table), Scores(before));
}

TEST(InsertScore, TiesChangeOrderAtEveryRegistration) {
    RankingTableData table = TableOf({{"Top", 9}, {"A", 5}, {"B", 5}, {"Low", 1}, {"Zero", 0}});
    ASSERT_TRUE(InsertScore(table, 5, "N1"));
    EXPECT_EQ(Names(table), (std::vector<std::string>{"Top", "N1", "B", "A", "Low"}));
    // N2 takes the slot of Low, now the lowest row, and the sort moves the older ties again: N1,
    // B, A become A, B, N1. The four rows at 5 share place 2.
    ASSERT_TRUE(InsertScore(table, 5, "N2"));
    EXPECT_EQ(Names(table), (std::vector<std::string>{"Top", "N2", "A", "B", "N1"}));
    EXPECT_EQ(Places(table), (std::vector<int>{1, 2, 2, 2, 2}));
}

TEST(InsertScore, ANineCharacterNameIsKeptWhole) {
    RankingTableData table = TableOf({{"A", 5}, {"B", 4}, {"C", 3}, {"D", 2}, {"E", 1}});
    ASSERT_TRUE(InsertScore(table, 9, "ABCDEFGHI"));
    EXPECT_STREQ(table[0].name, "ABCDEFGHI");
}

}  // namespace
