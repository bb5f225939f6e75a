// The outcome of one module record, as reported to the owner of the live-update controller.
#pragma once

#include <cstdint>
#include <string>

struct ModuleUpdateResult {
    std::string key;
    std::string name;
    std::string statusText;
    int32_t status = 3; // 0 success, 1 failed, 2 cancelled, 3 no result (no update was needed)
};
