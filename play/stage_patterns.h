// The eight target patterns: 4 rows x 4 columns each, row by row, a colour
// (block tile index 1..5) per entry and 0 for no block.
#pragma once

#include <array>

constexpr int StageCount = 8;
constexpr int PatternSide = 4;
constexpr int PatternSize = PatternSide * PatternSide;

using StagePattern = std::array<int, PatternSize>;

extern const std::array<StagePattern, StageCount> StagePatterns;
