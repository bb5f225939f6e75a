// The player statuses that the table view's sources share.
#pragma once

#include "foundation/util/RoomPlayer.h"

#include <cstdint>

namespace table_status {

constexpr int32_t kPlaying = 8;
constexpr int32_t kLeftPlaying = 0x20000;
constexpr int32_t kLookingOn = 0x80000;

}  // namespace table_status
