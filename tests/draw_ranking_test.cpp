/*
 * Feeds lists of places through DrawRanking::RowColour one row at a time, handing each row the
 * colour the row before it got and starting from white, then compares the colours that come out.
 */
#include "screens/draw_ranking.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr unsigned int kSilver = 0xC0C0C0, kBlack = 0x000000, kWhite = 0xFFFFFF;

std::vector<unsigned int> RowColours(const std::vector<int>& places) {
    std::vector<unsigned int> colours;
    unsigned int colour = kWhite;
    for (int place : places) colours.push_back(colour = DrawRanking::RowColour(place, colour));
    return colours;
}

TEST(DrawRanking, ColoursRowsByPlaceAndCarriesTheColourOverOddPlaces) {
    EXPECT_EQ(RowColours({1, 1, 3, 4, 4}), (std::vector<unsigned int>{kSilver, kSilver, kBlack, kBlack, kBlack}));
    EXPECT_EQ(RowColours({0, 0, 0, 0, 0}), (std::vector<unsigned int>{kWhite, kWhite, kWhite, kWhite, kWhite}));
    // A place without a colour of its own repeats the one before: silver from 1 lasts through 0
    // and 7, black from 2 through -1.
    EXPECT_EQ(RowColours({1, 0, 7, 2, -1}), (std::vector<unsigned int>{kSilver, kSilver, kSilver, kBlack, kBlack}));
}

}  // namespace
