// Exact integer span clipping for scanline drawing: which columns of a row
// keep a linear function of the column inside a range.
#pragma once

#include <algorithm>
#include <cstdint>

namespace kit {

inline int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    // Every row clips this way, and a 64-bit division takes far longer than a
    // double one. Below 2^40 the double quotient is off by at most one.
    constexpr int64_t kNear = int64_t{1} << 40;
    if (a > -kNear && a < kNear && b < kNear) {
        // Truncation, not floor, keeps it a single instruction; the fix-ups
        // below mend both that and the rounding.
        int64_t q = static_cast<int64_t>(static_cast<double>(a) / static_cast<double>(b));
        while (q * b > a) --q;
        while ((q + 1) * b <= a) ++q;
        return q;
    }
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Narrows [*from, *to) to the columns c with lo <= start + c * step < hi.
inline void ClipLinear(int64_t start, int64_t step, int64_t lo, int64_t hi, int64_t* from, int64_t* to) {
    int64_t first, last;  // the allowed columns are [first, last)
    if (step == 0) {
        if (start >= lo && start < hi) return;
        *to = *from;
        return;
    }
    if (step > 0) {
        first = -FloorDiv(start - lo, step);  // ceil((lo - start) / step)
        last = -FloorDiv(start - hi, step);   // ceil((hi - start) / step)
    } else {
        first = FloorDiv(start - hi, -step) + 1;
        last = FloorDiv(start - lo, -step) + 1;
    }
    *from = std::max(*from, first);
    *to = std::min(*to, last);
    if (*to < *from) *to = *from;
}

}  // namespace kit
