// Message ids of the lobby (verify) server link.
#pragma once

#include <cstdint>

struct LobbyMsgId {
    enum : int32_t {
        Result = 6,  // in: ResultInfo
        PlayerBase = 10,  // in: areaid, numberid, PlayerBaseInfo
        PlayerValue = 11,  // in: areaid, numberid, PlayerValue
        Relay = 100,  // out: the relay target, first on a relayed connection
        SystemInfo = 25005,  // out: LobbyRequest25005
        Login = 25010,  // out
        Result25011 = 25011,  // in: three int32, delivered as a result
        LobbyRequest = 25040,  // out: LobbyRequest25040
        Register = 25050,  // out: LobbyRequest25050
        PersonalInfo = 25060,  // out: LobbyRequest25060 (also on the coin link)
        IdentityInfo = 25070,  // out and in: IdentityInfo
        Password = 25080,  // out: LobbyRequest25080
        Bank = 25090,  // out: LobbyRequest25090
        Text25091 = 25091,  // in: char[40]
        BankRecord = 25100,  // out and in: LobbyRecord25100
        Msg25120 = 25120,  // in
        Msg25140 = 25140,  // out: LobbyRequest25140
        OnlineCount = 25150,  // in: three int32
        Question = 25160,  // out and in: QuestionRecord
        NoviceCard = 25170,  // out: TextRecord
        Msg25180 = 25180,  // in
        Transfer = 25181,  // out: LobbyRequest25181
        Transfer25182 = 25182,  // out and in: LobbyRequest25182
        Notice = 25183,  // in: int32, char[255]
        Msg25184 = 25184,  // in
        Msg25200 = 25200,  // out: LobbyRequest25200 (also on the game link)
        Signature = 25201,  // out: TextRecord (the game link also receives it)
    };
};
