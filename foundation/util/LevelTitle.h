// One entry of a player list's title table.
#pragma once

#include <cstdint>

struct LevelTitle {
    char title[52];
    int32_t threshold;
    int32_t reserved;  // carried with the entry, read by nobody; kept 0
};
