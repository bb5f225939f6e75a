// Message ids of the coin server link.
#pragma once

#include <cstdint>

struct CoinMsgId {
    enum : int32_t {
        Result = 6,  // in: ResultInfo
        PlayerBase = 10,  // in: areaid, numberid, PlayerBaseInfo
        PlayerGame = 12,  // in: areaid, numberid, PlayerGameInfo
        Relay = 100,  // out
        PersonalInfo = 25060,  // out: LobbyRequest25060
        ShopListRequest = 28103,  // out: one int32, raw
        ShopList = 28104,  // in: one batch of the shop list
        Account = 28201,  // out and in: PlayerAccountRecord
        Bag = 28207,  // out: BagRequest; in: the bag list
        BuyProp = 28208,  // out: CoinRequest28208; in: read and ignored
        UseProp = 28209,  // out: CoinRequest28209
        Msg28210 = 28210,  // out: the layout of 28209
        CleanScore = 28211,  // out: CoinRequest28211
        Stock = 28214,  // in
        PutOnAvatar = 28215,  // out: four int32
        PropInfo = 28216,  // in: one item's shop information
        Lottery = 28217,  // out: three int32
        BagProp = 28218,  // in: one bag item
    };
};
