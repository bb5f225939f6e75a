// The typed senders of the coin link; CCoinServer derives from this family.
#include "CoinSender.h"

// Pairs each request of the coin link with its message id and the writer for its record, and
// leaves the sending to the base class. The record pointer, h1 and h2 are passed on as they came,
// and the base's result goes straight back to the caller. The shop-list request differs: it has no
// record and hands over one plain int32.
bool CCoinSender::Send28103(int32_t value, int32_t h1, int32_t h2)
{
    return SendRawInt(CoinMsgId::ShopListRequest, value, h1, h2);
}

bool CCoinSender::Send28201(const PlayerAccountRecord* record, int32_t h1, int32_t h2)
{
    return SendIf(CoinMsgId::Account, Serialize28201, record, h1, h2);
}

bool CCoinSender::Send28207(const BagRequest* record, int32_t h1, int32_t h2)
{
    return SendIf(CoinMsgId::Bag, Serialize28207, record, h1, h2);
}

bool CCoinSender::Send28208(const CoinRequest28208* record, int32_t h1, int32_t h2)
{
    return SendIf(CoinMsgId::BuyProp, Serialize28208, record, h1, h2);
}

bool CCoinSender::Send28209(const CoinRequest28209* record, int32_t h1, int32_t h2)
{
    return SendIf(CoinMsgId::UseProp, Serialize28209, record, h1, h2);
}

// Uses the writer of 28209, so only the message id tells the two apart. A change to that writer's
// field order alters both messages.
bool CCoinSender::Send28210(const CoinRequest28209* record, int32_t h1, int32_t h2)
{
    return SendIf(CoinMsgId::Msg28210, Serialize28209, record, h1, h2);
}

bool CCoinSender::Send28211(const CoinRequest28211* record, int32_t h1, int32_t h2)
{
    return SendIf(CoinMsgId::CleanScore, Serialize28211, record, h1, h2);
}

bool CCoinSender::Send25060(const LobbyRequest25060* record, int32_t h1, int32_t h2)
{
    return SendIf(CoinMsgId::PersonalInfo, Serialize25060, record, h1, h2);
}

bool CCoinSender::Send28215(const FourIntRecord* record, int32_t h1, int32_t h2)
{
    return SendIf(CoinMsgId::PutOnAvatar, Serialize28215, record, h1, h2);
}

bool CCoinSender::Send28217(const ThreeIntRecord* record, int32_t h1, int32_t h2)
{
    return SendIf(CoinMsgId::Lottery, Serialize28217, record, h1, h2);
}
