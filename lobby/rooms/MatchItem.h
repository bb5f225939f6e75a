// One game-list entry (a room or a match): its configured settings and its live state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The configured settings of one entry; zero-filled before it is read. Texts are GBK, terminated.
struct MatchInfo {
    int32_t itemid;  // 0: no entry
    int32_t matchid;
    int32_t gameid;
    char intro[100];
    char style[20];
    int32_t type;  // 1, 2 and 10 matches; 3, 4 and 5 rooms
    char name[60];
    char tips[100];
    char signupoktips[100];
    char shellad[100];
    char shelltitle[50];
    char shellmode[100];
    char serverAddress[20];  // the relay address of postserver, filled when the entry is opened
    int32_t serverPort;  // the relay port of postserver
    int32_t iconid;
    char championaward[100];
    int32_t limitnum;
    char startcondition[100];
    char starttime[100];
    char displayName[60];
    char shortname[10];
    bool lottery;
    char postserver[100];  // "host:port" of the relay of the room's game server
    char targetserver[100];  // "host:port" of the room's game server
    int32_t standuptime;

    void Clear();
};

// The most players a server's list of a room of maxplayers may name: four times its size, room
// enough for onlookers and for players leaving as others come (200 when the size is unset).
inline size_t MaxListedPlayers(int32_t maxplayers)
{
    return 4 * static_cast<size_t>(maxplayers > 0 ? maxplayers : 200);
}

// The live state of one room or match instance, as the match server reports it (32 bytes).
struct MatchStatus {
    int32_t itemid;
    int32_t matchid;
    int16_t status;  // 0 or 1 open for sign-up, 2 started, 3 ended, 4 ended and removed
    int32_t signup;
    int32_t online;  // players present; the sign-ups for a match of type 1
    int32_t lefttime;  // seconds until the match starts
    int32_t starttime;
    uint8_t flag;
};
static_assert(sizeof(MatchStatus) == 32, "a match status is copied whole as 32 bytes");

// One entry as the game list owns it. Used on the UI thread. Entries the list holds are shared:
// a room keeps its own share of its entry.
struct MatchItem : std::enable_shared_from_this<MatchItem> {
    std::string countdown = "00:00";
    MatchInfo info;
    MatchStatus liveStatus;
    bool signedUp = false;
    int32_t maxplayers = 200;
    std::string defaulttext;
    int32_t isrobot = 0;

    // Everything zero; the reader of the game list fills the settings and the status ids.
    MatchItem();

    // 7 for an ended match (status 3 or 4); matches (1, 2, 10): 6 started, else 3 signed up, 1 not;
    // rooms (3, 4, 5): 6 signed up, else 2; -1 for any other type.
    int GetIconIndex() const;
};
