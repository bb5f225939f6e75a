// The environment entries that carry a sanitizer run's settings (suppressions, halting on the first
// report) to the programs a test starts with an environment of its own.
#pragma once

#include <string>

inline bool IsSanitizerSetting(const std::string& entry)
{
    for (const char* name : {"ASAN_OPTIONS=", "LSAN_OPTIONS=", "TSAN_OPTIONS=", "UBSAN_OPTIONS="})
        if (entry.rfind(name, 0) == 0)
            return true;
    return false;
}
