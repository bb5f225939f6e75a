// The typed senders of the local link to a game client; CShellClient derives from this family.
#pragma once

#include "GameSender.h"
#include "MatchRecords.h"
#include "RelayBlob.h"
#include "ShellLinkRecords.h"
#include "ShellMsgId.h"

// The record and writer of each id the lobby sends to a game client.
template <int32_t Id> struct ShellSendRecord;

template <> struct ShellSendRecord<ShellMsgId::GameData> : EncodedSend<RelayBlob, WriteRelayBlob> {};
template <> struct ShellSendRecord<ShellMsgId::RoomTexts> : EncodedSend<RoomTexts, Serialize18006> {};
template <> struct ShellSendRecord<ShellMsgId::PlayerList> : EncodedSend<PlayerList, Serialize18022> {};
template <> struct ShellSendRecord<ShellMsgId::SeatChangeInGame> : EncodedSend<SeatChangeInGame, Serialize18010> {};
template <> struct ShellSendRecord<ShellMsgId::MatchStart> : EncodedSend<MatchStart, Serialize18040> {};
template <> struct ShellSendRecord<ShellMsgId::MatchStep> : EncodedSend<MatchStep, Serialize18041> {};
template <> struct ShellSendRecord<ShellMsgId::GameResult> : EncodedSend<GameResult, Serialize18060> {};
template <> struct ShellSendRecord<ShellMsgId::StandUp> : EncodedSend<FourIntRecord, Serialize28215> {};
template <> struct ShellSendRecord<ShellMsgId::SignupNum> : RawIntSend {};
template <> struct ShellSendRecord<ShellMsgId::RoomInfo> : EncodedSend<ShellRoomInfo, Serialize20009> {};
template <> struct ShellSendRecord<ShellMsgId::MatchInit> : EncodedSend<MatchInit, Serialize20010> {};

// Safe from any thread (see CTypedSender). Needs only the link's connection, connected or not;
// a record that does not fit logs "SendProtocol memcpy error" and returns false.
class CShellSender : protected CTypedSender {
public:
    template <int32_t Id>
    bool SendProtocol(const typename ShellSendRecord<Id>::Type& record, int32_t h1 = 0, int32_t h2 = 0)
    {
        return SendTyped<ShellSendRecord<Id>>(Id, record, h1, h2);
    }

protected:
    CShellSender() : CTypedSender(Failure::LogMemcpyError) {}
};
