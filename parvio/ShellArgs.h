// The game client's command line: the fields the lobby writes as "%d'%d'%s'%s".
#pragma once

#include <cstdint>
#include <string>

// The fields as the table window stores them; defaults where the line does not set them.
struct ShellArgs {
    // The line used when the program gets none.
    static constexpr const char* kDefault = "50006'9997'2'1'1'0'1'1'3'3'8'120'KXR";

    int32_t matchid = 0;
    int32_t lobbyport = 0;
    int32_t playmode = 0;  // 0 a match, otherwise a room table
    int32_t advertlayout = 0;
    int32_t playerlayout = 0;
    int32_t proplayout = 0;
    int32_t chatlayout = 0;
    int32_t chatinputflag = 0;
    std::string chatbuttons;  // fields 8 and 9 joined with ","
    int32_t chatinterval = 8;
    int32_t moduleparam = 108;
    std::string gamename;
    bool stored = false;  // the line had 11, 12 or 13 fields
};

// Splits the line at "'" (empty pieces kept) and stores the fields by their count; an empty line
// is replaced by the default. A game name that could leave the game folder (a path separator,
// "." or "..", a control byte) is refused: the fields are then left unstored.
ShellArgs ParseShellArgs(const std::string& line);
