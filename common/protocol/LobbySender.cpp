// The typed senders of the lobby link; CLobbyClient derives from this family.
#include "LobbySender.h"

// Gives each lobby request a typed method that joins a message id with the function that
// serializes its record. All of them go through SendIf of the base class, pass h1 and h2 on
// untouched and return its result as it is. The ids are plain int32 constants, so the compiler
// cannot notice an id paired with the wrong serializer; the pairing has to be kept right here.
bool CLobbySender::SendSystemInfo(const LobbyRequest25005* record, int32_t h1, int32_t h2)
{
    return SendIf(LobbyMsgId::SystemInfo, Serialize25005, record, h1, h2);
}

bool CLobbySender::Send25010(const LoginRequest* record, int32_t h1, int32_t h2)
{
    return SendIf(LobbyMsgId::Login, Serialize25010, record, h1, h2);
}

bool CLobbySender::SendLobbyRequest(const LobbyRequest25040* record, int32_t h1, int32_t h2)
{
    return SendIf(LobbyMsgId::LobbyRequest, Serialize25040, record, h1, h2);
}

bool CLobbySender::Send25050(const LobbyRequest25050* record, int32_t h1, int32_t h2)
{
    return SendIf(LobbyMsgId::Register, Serialize25050, record, h1, h2);
}

bool CLobbySender::Send25060(const LobbyRequest25060* record, int32_t h1, int32_t h2)
{
    return SendIf(LobbyMsgId::PersonalInfo, Serialize25060, record, h1, h2);
}

bool CLobbySender::Send25070(const IdentityInfo* record, int32_t h1, int32_t h2)
{
    return SendIf(LobbyMsgId::IdentityInfo, Serialize25070, record, h1, h2);
}

bool CLobbySender::Send25080(const LobbyRequest25080* record, int32_t h1, int32_t h2)
{
    return SendIf(LobbyMsgId::Password, Serialize25080, record, h1, h2);
}

bool CLobbySender::Send25090(const LobbyRequest25090* record, int32_t h1, int32_t h2)
{
    return SendIf(LobbyMsgId::Bank, Serialize25090, record, h1, h2);
}

bool CLobbySender::Send25100(const LobbyRecord25100* record, int32_t h1, int32_t h2)
{
    return SendIf(LobbyMsgId::BankRecord, Serialize25100, record, h1, h2);
}

bool CLobbySender::Send25140(const LobbyRequest25140* record, int32_t h1, int32_t h2)
{
    return SendIf(LobbyMsgId::Msg25140, Serialize25140, record, h1, h2);
}

bool CLobbySender::Send25160(const QuestionRecord* record, int32_t h1, int32_t h2)
{
    return SendIf(LobbyMsgId::Question, Serialize25160, record, h1, h2);
}

// Borrows the serializer of 25201, since both messages carry a TextRecord. Only the id tells them
// apart on the wire, so a change to that layout reaches both.
bool CLobbySender::Send25170(const TextRecord* record, int32_t h1, int32_t h2)
{
    return SendIf(LobbyMsgId::NoviceCard, Serialize25201, record, h1, h2);
}

// The record's five numbers are sent in array order, so the caller must have placed sender,
// recipient and amount in their slots beforehand.
bool CLobbySender::Send25181(const LobbyRequest25181* record, int32_t h1, int32_t h2)
{
    return SendIf(LobbyMsgId::Transfer, Serialize25181, record, h1, h2);
}

bool CLobbySender::Send25182(const LobbyRequest25182* record, int32_t h1, int32_t h2)
{
    return SendIf(LobbyMsgId::Transfer25182, Serialize25182, record, h1, h2);
}

bool CLobbySender::Send25200(const LobbyRequest25200* record, int32_t h1, int32_t h2)
{
    return SendIf(LobbyMsgId::Msg25200, Serialize25200, record, h1, h2);
}

// Uses the serializer under its own number; Send25170 shares it.
bool CLobbySender::Send25201(const TextRecord* record, int32_t h1, int32_t h2)
{
    return SendIf(LobbyMsgId::Signature, Serialize25201, record, h1, h2);
}
