#include "screens/input_ranking_scene.h"

#include <gtest/gtest.h>

#include <string>

#include "game_data_dir.h"
#include "kit/window/input.h"
#include "ranking/ranking_format.h"
#include "scene_driver.h"
#include "scratch_ranking.h"
#include "screens/draw_ranking.h"

namespace {

using namespace PadButton;

class NameEntryTest : public testing::Test {
protected:
    InputRankingScene& Entry() { return *d.As<InputRankingScene>(); }
    void PutCursor(int row, int column) {
        Entry().row = row;
        Entry().column = column;
    }
    void Type(const std::string& text) {
        for (char c : text) {
            for (int r = 0; r < 5; ++r)
                for (int col = 0; col < 14; ++col)
                    if (Entry().letters[r][col] == c) PutCursor(r, col);
            d.Press(A);
        }
    }

    ScratchRanking ranking;
    SceneDriver d{new InputRankingScene(99)};
};

// Typed on the keyboard, with the scene's real font to say what it can draw.
class NameTypingTest : public testing::Test {
protected:
    InputRankingScene& Entry() { return *d.As<InputRankingScene>(); }

    InGameData data;
    ScratchRanking ranking;
    SceneDriver d{new InputRankingScene(99)};
};

TEST_F(NameTypingTest, KeyboardTypingFollowsTheOnScreenKeyboardsRules) {
    const struct {
        const char* typed;
        const char* name;  // the Shift-JIS bytes kept
    } cases[] = {
        {"BOB", "BOB"},
        {"Bo\bb", "Bb"},
        {"\b\bA", "A"},                             // deleting an empty name does nothing
        {"ABCDEFGHIJK", "ABCDEFGHI"},                // nine bytes at most
        {"A B\tC!", "ABC!"},                        // the file's words cannot hold white space
        {"ぴた", "\x82\xD2\x82\xBD"},                // what an input method composes, two bytes each
        {"ABCDEFGHぴI", "ABCDEFGHI"},                // a character that would not fit whole is passed over
        {"ぴた\b", "\x82\xD2"},                      // Backspace takes a whole character
        {"e\xC3\xA9\xF0\x9F\x98\x80\xFF" "z", "ez"},  // not in code page 932, or no UTF-8 at all
        {"A\xE9\xBE\xA0" "B", "AB"},                // in the code page, but the font has no glyph for it
    };
    for (const auto& c : cases) {
        Entry().name.clear();
        Entry().Type(c.typed);
        EXPECT_EQ(Entry().name, c.name) << c.typed;
    }
}

TEST_F(NameTypingTest, TypedTextReachesTheNameAndEnterConfirmsIt) {
    kit::FeedTypedText("Bob");
    d.Frame();
    EXPECT_EQ(Entry().name, "Bob");
    kit::FeedTypedText("\bb");
    d.Press(Start);
    ASSERT_NE(d.As<DrawRanking>(), nullptr);
    EXPECT_EQ(ParseRanking(ranking.Read()).entries[0].name, std::string("Bob"));
}

TEST_F(NameEntryTest, WithoutItsFontTypingTakesTheOnScreenKeyboardsLettersOnly) {
    Entry().Type("ぴA!b7");
    EXPECT_EQ(Entry().name, "Ab7");
}

struct Move {
    int row, column;
    int button;
    int toRow, toColumn;
};

TEST_F(NameEntryTest, KeyboardEdgesStepAroundTheEmptyCells) {
    const Move moves[] = {
        {0, 3, Up, 4, 3},      // a letter of row 0 up to the digit below it
        {0, 11, Up, 4, 11},    // "L" up to OK
        {0, 10, Up, 3, 10},    // "K" up to "x"
        {0, 12, Up, 4, 11},    // "M" up to OK
        {3, 10, Down, 0, 10},  // "x" down to "K"
        {3, 11, Down, 4, 11},  // "y" down to OK
        {3, 12, Down, 4, 11},  // "z" down to OK
        {4, 5, Down, 0, 5},    // a digit down to row 0
        {4, 11, Down, 0, 11},  // OK down to "L"
        {4, 11, Up, 3, 11},    // OK up to "y"
        {2, 12, Right, 2, 0},  // the right edge wraps
        {1, 0, Left, 1, 12},   // the left edge wraps
        {4, 9, Right, 4, 11},  // "9" right to OK
        {4, 11, Right, 4, 0},  // OK right to "0"
        {4, 0, Left, 4, 11},   // "0" left to OK
        {4, 11, Left, 4, 9},   // OK left to "9"
        {3, 11, Left, 3, 10},  // column 11 of a letter row left to column 10
        {1, 4, Down, 2, 4},    // inside the keyboard: one step
    };
    for (const Move& m : moves) {
        PutCursor(m.row, m.column);
        d.Press(m.button);
        EXPECT_EQ(Entry().row, m.toRow) << "from " << m.row << "," << m.column << " button " << m.button;
        EXPECT_EQ(Entry().column, m.toColumn) << "from " << m.row << "," << m.column << " button " << m.button;
    }
}

TEST_F(NameEntryTest, NoMoveEverRestsOnAnEmptyCell) {
    const int buttons[] = {Up, Down, Left, Right};
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 13; ++column) {
            if (Entry().letters[row][column] == '\0' && !(row == 4 && column == 11)) continue;
            for (int button : buttons) {
                PutCursor(row, column);
                d.Press(button);
                const bool onKey = Entry().letters[Entry().row][Entry().column] != '\0' || Entry().OnOk();
                EXPECT_TRUE(onKey) << "from " << row << "," << column << " button " << button;
            }
        }
    }
}

TEST_F(NameEntryTest, AHeldStickMovesOneColumnUntilItIsCentredAgain) {
    for (int i = 0; i < 5; ++i) d.Frame({}, 30000, 0);
    EXPECT_EQ(Entry().column, 1);
    d.Frame({}, 10000, 0);  // exactly 10000: neither moves nor re-arms
    d.Frame({}, 10001, 0);
    EXPECT_EQ(Entry().column, 1);
    d.Frame({}, 9999, 0);
    d.Frame({}, 10001, 0);
    EXPECT_EQ(Entry().column, 2);
    d.Frame({}, 0, -10001);  // the other axis has its own latch
    EXPECT_EQ(Entry().row, 1);
}

TEST_F(NameEntryTest, ADpadMoveClearsItsAxisLatchTooUntilTheStickIsCentred) {
    d.Frame({Right}, 10000, 0);  // not centred, so not re-armed at the end
    d.Frame({}, 15000, 0);
    EXPECT_EQ(Entry().column, 1);
    d.Frame({Right}, 0, 0);  // centred: armed again at the end of the same frame
    d.Frame({}, 15000, 0);
    EXPECT_EQ(Entry().column, 3);
}

TEST_F(NameEntryTest, TakesNineCharactersAndBStillDeletes) {
    Type("ABCDEFGHIJ");
    EXPECT_EQ(Entry().name, "ABCDEFGHI");
    d.Press(B);
    EXPECT_EQ(Entry().name, "ABCDEFGH");
}

TEST_F(NameEntryTest, ALetterAndBInOneFrameAddThenRemove) {
    Type("Q");
    d.Frame({A, B});
    EXPECT_EQ(Entry().name, "Q");
}

TEST_F(NameEntryTest, AnEmptyNameCannotBeConfirmed) {
    PutCursor(4, 11);
    d.Press(A);
    d.Press(Start);
    d.Press(B);
    ASSERT_NE(d.As<InputRankingScene>(), nullptr);
    EXPECT_EQ(Entry().name, "");
    EXPECT_EQ(ranking.Read().find("99"), std::string::npos);
}

TEST_F(NameEntryTest, AOnOkLeavesBeforeBAndStartAreLookedAt) {
    Type("Kuma");
    PutCursor(4, 11);
    d.Frame({A, B, Start});
    ASSERT_NE(d.As<DrawRanking>(), nullptr);
    const ParsedRanking saved = ParseRanking(ranking.Read());
    ASSERT_EQ(saved.entries.size(), 5u);
    EXPECT_STREQ(saved.entries[0].name, "Kuma");  // not "Kum"
    EXPECT_EQ(saved.entries[0].score, 99);
}

TEST_F(NameEntryTest, ANineCharacterNameIsRegisteredWhole) {
    Type("Z12345678");
    d.Press(Start);
    ASSERT_NE(d.As<DrawRanking>(), nullptr);
    EXPECT_STREQ(RankingTable[0].name, "Z12345678");
}

// START hands over in the same frame, without waiting for the confirmation
// sound, which plays on to its end after the scene released it.
TEST(NameEntrySound, StartHandsOverAtOnceAndTheSoundPlaysOn) {
    ScratchRanking ranking;
    InGameData data;
    ASSERT_TRUE(data.entered());
    SceneDriver d(new InputRankingScene(99));
    d.Press(A);  // "A"
    const int before = GetTickMs();
    d.Frame({Start});
    EXPECT_EQ(GetTickMs(), before) << "the frame waited for the sound";
    ASSERT_NE(d.As<DrawRanking>(), nullptr);
    EXPECT_EQ(kit::ReleasedSoundsStillPlaying(), 1u);
    SleepMs(5000);
    EXPECT_EQ(kit::ReleasedSoundsStillPlaying(), 0u);
}

}  // namespace
