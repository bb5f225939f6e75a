// The sample game's messages inside the game data the table relays (first byte the kind).
#pragma once

#include <cstdint>

namespace sample {

// Server to player.
constexpr uint8_t kSeat = 'S';   // {kSeat, seat}: the round starts, seat 0 plays X and moves first
constexpr uint8_t kBoard = 'B';  // {kBoard, cell, seat, next}: seat took cell; next to move, kNobody at the end
constexpr uint8_t kEnd = 'E';    // {kEnd, result}: result 0 or 1 the winning seat, kDraw a draw
// Player to server.
constexpr uint8_t kMove = 'M';   // {kMove, cell}

constexpr uint8_t kNobody = 0xFF;
constexpr uint8_t kDraw = 2;
constexpr int kCells = 9;

}  // namespace sample
