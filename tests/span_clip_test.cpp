// Exact floor division and span clipping, which every scaled row relies on
// to keep its samples inside the picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "kit/draw/span_clip.h"

namespace {

int64_t ExactFloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

TEST(SpanClip, FloorDivisionIsExactAroundEveryKindOfQuotient) {
    const int64_t near = int64_t{1} << 40;
    const struct {
        int64_t a, b;
    } cases[] = {
        {0, 1},          {7, 7},          {-7, 7},           {-1, 3},          {1, 3},
        {near - 1, 1},   {-(near - 1), 1}, {near - 1, near - 1}, {near - 2, near - 1}, {near, 3},
        {-near, 3},      {INT64_MAX, 2},  {INT64_MIN + 1, 5}, {(near - 1) / 3 * 3, 3}, {-((near - 1) / 3 * 3) - 1, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(kit::FloorDiv(c.a, c.b), ExactFloorDiv(c.a, c.b)) << c.a << " / " << c.b;
    // Quotients a hair either side of whole numbers, where a double rounds.
    std::mt19937_64 random(12345);
    for (int i = 0; i < 200000; ++i) {
        const int64_t b = static_cast<int64_t>(random() % (near - 1)) + 1;
        const int64_t q = static_cast<int64_t>(random() % 2049) - 1024;
        const int64_t nudge = static_cast<int64_t>(random() % 5) - 2;
        const int64_t a = q * b + nudge;
        if (a <= -near || a >= near) continue;
        ASSERT_EQ(kit::FloorDiv(a, b), ExactFloorDiv(a, b)) << a << " / " << b;
    }
}

TEST(SpanClip, KeepsTheColumnsWhoseValueLiesInTheRange) {
    // start + c * step in [lo, hi) for c in [from, to), checked against a plain scan.
    std::mt19937_64 random(99);
    for (int i = 0; i < 20000; ++i) {
        const int64_t step = static_cast<int64_t>(random() % 400001) - 200000;
        const int64_t start = static_cast<int64_t>(random() % 200000001) - 100000000;
        const int64_t lo = 0, hi = 65536 * 97;
        int64_t from = 0, to = 1920;
        kit::ClipLinear(start, step, lo, hi, &from, &to);
        for (int64_t c = 0; c < 1920; ++c) {
            const int64_t value = start + c * step;
            const bool inside = value >= lo && value < hi;
            ASSERT_EQ(inside, c >= from && c < to) << start << " + c * " << step << " at c = " << c;
        }
    }
}

}  // namespace
