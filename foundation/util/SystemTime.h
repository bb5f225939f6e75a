// A calendar date and time split into fields, as the programs pass file times around.
#pragma once

#include <cstdint>

// Field names follow the system structure the programs were written against.
struct SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;  // 1-12
    uint16_t wDayOfWeek;  // 0 is Sunday
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};
