/*
 * Keeps the links that let First pass over filled cells. links_ is always sixteen longer than the
 * cell count, so each entry's chain ends at a marker at or past size_, inside the vector.
 */
#include "play/unfilled_cells.h"

#include <cassert>

std::vector<int32_t> UnfilledCells::InitialLinks() {
    std::vector<int32_t> links(PatternSize);
    for (int e = 0; e < PatternSize; ++e) links[e] = e;
    return links;
}

void UnfilledCells::AddSet() {
    // The old end markers become the new cells, which already link to
    // themselves: unfilled.
    for (int e = 0; e < PatternSize; ++e) {
        links_.push_back(size_ + PatternSize + e);
        ++unfilled_[e];
    }
    entriesWithUnfilled_ = 0xFFFF;
    size_ += PatternSize;
}

int UnfilledCells::Find(int index) {
    while (links_[index] != index) {
        links_[index] = links_[links_[index]];
        index = links_[index];
    }
    return index;
}

int UnfilledCells::First(EntryMask entries, int from) {
    // from may equal size_: every start then fails the test against best, and size_ comes back as
    // "none".
    assert(from >= 0 && from <= size_);
    entries &= entriesWithUnfilled_;
    int best = size_;
    for (int e = 0; entries != 0; ++e, entries >>= 1) {
        if ((entries & 1) == 0) continue;
        // The first cell of entry e at or after from.
        const int start = from + (e - from % PatternSize + PatternSize) % PatternSize;
        // Find never goes backwards, so such a start cannot win. End markers lose to the initial
        // best in the same way.
        if (start >= best) continue;
        const int found = Find(start);
        if (found < best) best = found;
    }
    return best;
}

void UnfilledCells::Fill(int index) {
    assert(index >= 0 && index < size_ && IsUnfilled(index));
    links_[index] = index + PatternSize;
    const int e = index % PatternSize;
    if (--unfilled_[e] == 0) entriesWithUnfilled_ &= ~EntryMask(1u << e);
}
