/*
 * Hands out a reference to one constant table that lasts until the program ends, so callers need
 * no copy.
 */
#include "ranking/default_ranking.h"

const RankingTableData& DefaultRanking() {
    static const RankingTableData table = {{
        {1, "Pitapita", 5},
        {2, "Usapyon", 4},
        {3, "Mochi", 3},
        {4, "Kumachan", 2},
        {5, "Hiyoko", 1},
    }};
    return table;
}
