// The typed senders of the game link (SendProtocol, one instance per id); CParvio derives from it.
#pragma once

#include "ChatRecord.h"
#include "EnterRoomRequest.h"
#include "GameMsgId.h"
#include "GmRecords.h"
#include "IntRecords.h"
#include "LobbyRecords.h"
#include "PlayerRecords.h"
#include "RelayTarget.h"
#include "RoomRecords.h"
#include "TypedSender.h"

// The record and writer of each id the game link sends; a raw id sends one int32 as 4 bytes.
template <int32_t Id> struct GameSendRecord;

template <> struct GameSendRecord<GameMsgId::Request> : EncodedSend<FiveIntRecord, Serialize18001> {};
template <> struct GameSendRecord<GameMsgId::Chat> : EncodedSend<ChatRecord, Serialize18003> {};
template <> struct GameSendRecord<GameMsgId::Relation> : EncodedSend<FiveIntRecord, Serialize18001> {};
template <> struct GameSendRecord<GameMsgId::ChangeSeat> : EncodedSend<SeatRequest, Serialize18030> {};
template <> struct GameSendRecord<GameMsgId::SeatAction> : EncodedSend<SeatAction, Serialize18031> {};
template <> struct GameSendRecord<GameMsgId::PlayerStatus> : EncodedSend<FiveIntRecord, Serialize18001> {};
template <> struct GameSendRecord<GameMsgId::TableOption> : EncodedSend<TableOptionRecord, Serialize18071> {};
template <> struct GameSendRecord<GameMsgId::FindPlayer> : EncodedSend<FindPlayerRecord, Serialize18091> {};
template <> struct GameSendRecord<GameMsgId::Lottery> : EncodedSend<ThreeIntRecord, Serialize28217> {};
template <> struct GameSendRecord<GameMsgId::JoinGame> : EncodedSend<ThreeIntRecord, Serialize28217> {};
template <> struct GameSendRecord<GameMsgId::Gift> : EncodedSend<FiveIntRecord, Serialize18001> {};
template <> struct GameSendRecord<GameMsgId::Msg25200> : EncodedSend<LobbyRequest25200, Serialize25200> {};
template <> struct GameSendRecord<GameMsgId::Signature> : EncodedSend<TextRecord, Serialize25201> {};
template <> struct GameSendRecord<GameMsgId::FlowerExchange> : EncodedSend<FlowerExchange, Serialize28205> {};
template <> struct GameSendRecord<GameMsgId::GmCommand> : EncodedSend<GmCommandRecord, Serialize29001> {};
template <> struct GameSendRecord<GameMsgId::ShellReady> : RawIntSend {};
template <> struct GameSendRecord<GameMsgId::ShellValue> : RawIntSend {};
template <> struct GameSendRecord<GameMsgId::EnterRoom> : EncodedSend<EnterRoomRequest, Serialize18004> {};
template <> struct GameSendRecord<GameMsgId::Relay> : EncodedSend<RelayTarget, Serialize100> {};
template <> struct GameSendRecord<GameMsgId::PlayerRefresh> : EncodedSend<PlayerRefresh, Serialize18008> {};

// Safe from any thread (see CTypedSender). Each send logs "CParvio::SendProtocol" at debug level
// before it sends; a record that does not fit logs "SendProtocol memcpy error" and returns false.
class CGameSender : protected CTypedSender {
public:
    template <int32_t Id>
    bool SendProtocol(const typename GameSendRecord<Id>::Type& record, int32_t h1 = 0, int32_t h2 = 0)
    {
        return SendTyped<GameSendRecord<Id>>(Id, record, h1, h2);
    }

protected:
    CGameSender() : CTypedSender(Failure::LogMemcpyError, "CParvio::SendProtocol") {}
};
