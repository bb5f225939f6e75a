// Message ids of the game server and match server links (the 18xxx family is shared).
#pragma once

#include <cstdint>

struct GameMsgId {
    enum : int32_t {
        Result = 6,  // in: ResultInfo
        PlayerBase = 10,  // in: areaid, numberid, PlayerBaseInfo
        PlayerValue = 11,  // in: areaid, numberid, PlayerValue
        PlayerGame = 12,  // in: areaid, numberid, PlayerGameInfo
        Relay = 100,  // out
        Request = 18001,  // out: FiveIntRecord {matchid, requested id, 0, 0, 0}
        GameData = 18002,  // both: RelayBlob
        Chat = 18003,  // both: ChatRecord
        EnterRoom = 18004,  // out
        PlayerRefresh = 18008,  // out: PlayerRefresh
        RoomTexts = 18006,  // in: RoomTexts
        Relation = 18007,  // both: FiveIntRecord
        SeatChangeInGame = 18010,  // in: SeatChangeInGame
        EntryList = 18011,  // in: EntryList
        TableList = 18021,  // in: TableList
        PlayerList = 18022,  // in: PlayerList, in pages
        ChangeSeat = 18030,  // both: SeatRequest
        SeatAction = 18031,  // both: SeatAction
        MatchStart = 18040,  // in: MatchStart
        MatchStep = 18041,  // in: MatchStep
        TableRestart = 18050,  // in: TableRestart
        GameResult = 18060,  // in: GameResult
        PlayerStatus = 18070,  // both: FiveIntRecord
        TableOption = 18071,  // out: TableOptionRecord
        MovePlayer = 18090,  // in: MovePlayerRecord
        FindPlayer = 18091,  // both: FindPlayerRecord
        Lottery = 18093,  // out: three int32
        JoinGame = 18095,  // out: three int32
        Gift = 18096,  // out: FiveIntRecord; in: ignored
        MyMatchList = 18100,  // in (match): MyMatchList
        MatchStatusList = 18101,  // in (match): MatchStatusList
        SignUp = 18102,  // out (match): FiveIntRecord {matchid, 1 sign up / 0 withdraw, ...}
        RankList = 18103,  // in: RankList
        MatchBonus = 18105,  // in (match): MatchBonus
        MatchLeave = 18106,  // in (match): MatchLeave
        SignupNumList = 18107,  // in (match): SignupNumList
        MatchParams = 18110,  // in (match): MatchParams
        ShellReady = 20001,  // out: one int32 matchid, raw
        ShellValue = 20006,  // out: one int32, raw, on behalf of the game client
        IdentityInfo = 25070,  // in: IdentityInfo
        Msg25200 = 25200,  // out: LobbyRequest25200
        Signature = 25201,  // both: TextRecord
        FlowerExchange = 28205,  // out: FlowerExchange
        UseProp = 28209,  // in: only as the pid of a result
        GmCommand = 29001,  // both: GmCommandRecord
        GmLoginRecords = 29002,  // in: GmRecordList
        GmMoneyRecords = 29003,  // in: GmRecordList
        GmOnlineList = 29004,  // in: GmOnlineList
        GmNotice = 29005,  // in: NoticeRecord
        GmPlayerData = 29006,  // in: GmPlayerData
    };
};
