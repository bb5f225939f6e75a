// Message ids of the local link between the lobby and a game client.
#pragma once

#include <cstdint>

struct ShellMsgId {
    enum : int32_t {
        Ready = 20001,  // in: int32 matchid
        SignupNum = 20003,  // out: int32, raw
        GameEnd = 20004,  // in: int32
        Value = 20006,  // in: int32, raw, passed on to the servers
        Status = 20007,  // in: becomes 18070 to the game server
        StandUp = 20008,  // out: four int32 {matchid, table, seat, code}
        RoomInfo = 20009,  // out: ShellRoomInfo
        MatchInit = 20010,  // out: MatchInit
        Kick = 20011,  // in: {matchid, table, seat}
        ShowBank = 20012,  // in
        PlayerStatus = 18070,  // in: relayed to the game server
        GameData = 18002,  // out: RelayBlob
        RoomTexts = 18006,  // out: RoomTexts
        PlayerList = 18022,  // out: PlayerList, the players of the game client's table in pages
        SeatChangeInGame = 18010,  // out
        MatchStart = 18040,  // out
        MatchStep = 18041,  // out
        GameResult = 18060,  // out
        Chat = 18003,  // out: relayed
        RankList = 18103,  // out: relayed
        MatchBonus = 18105,  // out: relayed
        MatchLeave = 18106,  // out: relayed
        MatchParams = 18110,  // out: relayed
    };
};
