// The sample game's messages inside the game data the table relays (first byte the kind).
#pragma once

#include <cstdint>

namespace sample {

// Server to player.
constexpr uint8_t kSeat = 'S';  // {kSeat, seat}: a round starts, seat 0 plays X and moves first
constexpr uint8_t kBoard = 'B';  // {kBoard, cell, seat, next}: seat took cell; next to move, kNobody at the end
constexpr uint8_t kEnd = 'E';  // {kEnd, result, how}: result 0 or 1 the winning seat, kDraw a draw
constexpr uint8_t kLeft = 'L';  // {kLeft, seat}: the player of the seat left the table
// Player to server.
constexpr uint8_t kMove = 'M';  // {kMove, cell}
constexpr uint8_t kResign = 'R';  // {kResign, 0}: gives the running round up
constexpr uint8_t kAgain = 'A';  // {kAgain, 0}: ready for the next round once this one has ended

constexpr uint8_t kNobody = 0xFF;
constexpr uint8_t kDraw = 2;
// How a round ended (the third byte of kEnd).
constexpr uint8_t kPlayedOut = 0, kResigned = 1, kOpponentLeft = 2;
constexpr int kCells = 9;

}  // namespace sample
