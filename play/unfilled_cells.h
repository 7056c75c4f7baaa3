// Finds the board's unfilled cells without walking the cell list. Cells are
// added sixteen at a time, one per pattern entry in entry order, so cell i
// belongs to entry i % 16 and its position and colour follow from the entry.
// Each cell links to the next cell of its entry that may still be unfilled (a
// disjoint-set forest with path halving): the first unfilled cell of an entry
// from any index is found in near-constant time, and a filled cell is skipped
// for good, which fits cells that only ever become filled.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "play/stage_patterns.h"

using EntryMask = uint16_t;  // bit e stands for pattern entry e

class UnfilledCells final {
public:
    // Adds one unfilled cell per entry at the end.
    void AddSet();
    int Size() const { return size_; }
    bool IsUnfilled(int index) const { return links_[index] == index; }
    // The first unfilled cell at index >= from whose entry is in entries, or
    // Size() when there is none.
    int First(EntryMask entries, int from);
    void Fill(int index);
    EntryMask EntriesWithUnfilled() const { return entriesWithUnfilled_; }

private:
    int Find(int index);

    // links_[i] == i: cell i is unfilled. Otherwise a later cell of the same
    // entry to look at next. Entries Size()..Size()+15 are the end markers.
    std::vector<int32_t> links_ = InitialLinks();
    std::array<int32_t, PatternSize> unfilled_{};
    EntryMask entriesWithUnfilled_ = 0;
    int size_ = 0;

    static std::vector<int32_t> InitialLinks();
};
