// The signed-in player's table options for one game: the 86-byte file "My_game_<area>_<number>".
#pragma once

// The file: "MGO" and seven zero bytes, the int32 version 1, then the 72 bytes of the options at
// their record offsets, little-endian. It is written whole to a private temporary file of mode
// 0600 (it holds the table password) and renamed over the old one. Safe from any thread.

#include <cstdint>
#include <string>

#include "foundation/util/RoomPlayer.h"

namespace TableOptionFile {

constexpr size_t kFileSize = 86;

// All options off except that followed players are exempt from the limits.
TableOption Default();

// The file of a player in the game's folder below the program folder; empty when the short name
// is not a plain folder name or the player is not known (-1).
std::string PathOf(const std::string& programFolder, const char* shortname, int32_t areaid, int32_t numberid);

std::string Encode(const TableOption& option);
// False for a short file, another header or another version; the password always ends in the
// record (its last byte is 0).
bool Decode(const std::string& bytes, TableOption* option);

// The options of the file, the default when it is missing or not a whole valid file.
TableOption Load(const std::string& path);
// False when the file could not be written; the old file then stays as it was.
bool Save(const std::string& path, const TableOption& option);

}  // namespace TableOptionFile
