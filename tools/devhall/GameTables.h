// The tables of the development hall's rooms: as many seats as the game's table layout draws.
#pragma once

#include "tools/hallsim/RoomRole.h"

#include <string>

namespace devhall {

// Every room of the hall has this many tables.
inline constexpr int32_t kTablesPerRoom = 24;

// Reads the seats per table ("room.playernum") from the game's table.ini, a Lua file run with no
// library at all, and gives the rooms the hall's player-list texts and notice. False with *error when the
// file does not run or names no seat.
bool ReadGameTables(const std::string& path, hallsim::RoomTables* tables, std::string* error);

}  // namespace devhall
