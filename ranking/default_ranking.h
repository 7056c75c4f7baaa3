#pragma once

#include "ranking/ranking_table.h"

// The ranking a new player sees; the same five lines as the shipped
// data/rankingdata.txt, used when that file is missing.
const RankingTableData& DefaultRanking();
