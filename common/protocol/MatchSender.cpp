// The typed senders of the match link; the match client derives from this family.
#include "MatchSender.h"

bool CMatchSender::Send18001(const FiveIntRecord* record, int32_t h1, int32_t h2)
{
    return SendIf(GameMsgId::Request, Serialize18001, record, h1, h2);
}

bool CMatchSender::Send18102(const FiveIntRecord* record, int32_t h1, int32_t h2)
{
    return SendIf(GameMsgId::SignUp, Serialize18001, record, h1, h2);
}

bool CMatchSender::Send20001(int32_t matchid, int32_t h1, int32_t h2)
{
    return SendRawInt(GameMsgId::ShellReady, matchid, h1, h2);
}

bool CMatchSender::Send20006(int32_t value, int32_t h1, int32_t h2)
{
    return SendRawInt(GameMsgId::ShellValue, value, h1, h2);
}
