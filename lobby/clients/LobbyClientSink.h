// The main window's call-backs for the lobby server link.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/util/RoomPlayer.h"
#include "common/protocol/LobbyLinkRecords.h"
#include "common/protocol/LobbyRecords.h"

class CLobbyClient;

// Called on the connection pool's dispatcher thread, one call at a time. Records passed by
// pointer live for the call only; a sink that keeps one copies it.
class ILobbyClientSink {
public:
    virtual ~ILobbyClientSink() = default;
    // Messages 6 and 25011.
    virtual void OnLobbyResult(CLobbyClient* client, int32_t pid, int32_t reason, int32_t ext1, int32_t ext2,
                               int32_t ext3, int32_t ext4, int32_t ext5, const std::string& extstr) = 0;
    virtual void OnConnected(CLobbyClient* client, bool connected) = 0;
    virtual void OnDisconnected(CLobbyClient* client, bool active, bool reconnect) = 0;
    virtual void OnPlayerBaseInfo(CLobbyClient* client, int32_t areaid, int32_t numberid, PlayerBaseInfo info) = 0;
    virtual void OnPlayerValueAS(CLobbyClient* client, int32_t areaid, int32_t numberid, PlayerValue value) = 0;
    // Message 25150; matchid 0 is the hall.
    virtual void OnRoomOnlineCount(CLobbyClient* client, int32_t matchid, int32_t online, int32_t further) = 0;
    virtual void OnIdentityInfo(CLobbyClient* client, const IdentityInfo* record) = 0;
    virtual void OnLobbyRecord25100(CLobbyClient* client, const LobbyRecord25100* record) = 0;
    virtual void OnIdPairList(CLobbyClient* client, const IdPairList* record) = 0;
    virtual void OnQuestionInfo(CLobbyClient* client, const QuestionRecord* record) = 0;
    virtual void OnTransferLimits(CLobbyClient* client, const TransferLimits* record) = 0;
    virtual void OnRecipientName(CLobbyClient* client, const LobbyRequest25182* record) = 0;
    virtual void OnCharmRanking(CLobbyClient* client, const CharmRanking* record) = 0;
    // Message 25183: its text.
    virtual void OnLobbyNotice(CLobbyClient* client, const char* text) = 0;
};
