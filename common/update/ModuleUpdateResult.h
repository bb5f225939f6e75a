// The outcome of one module record, as reported to the owner of the live-update controller.
#pragma once

#include <cstdint>
#include <string>

// A record whose updater ended (was closed, died or was killed) before it reported the record.
constexpr int32_t kUpdateInterrupted = 4;

struct ModuleUpdateResult {
    std::string key;
    std::string name;
    std::string statusText;
    // 0 success, 1 failed, 2 cancelled, 3 no result (no update was needed), kUpdateInterrupted
    int32_t status = 3;
};
