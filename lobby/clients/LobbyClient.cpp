// The lobby's end of its connection to the lobby (verify) server.
#include "LobbyClient.h"

#include <cstring>

#include "foundation/base/Log.h"
#include "foundation/util/LocalPlayer.h"
#include "common/protocol/IntRecords.h"
#include "common/protocol/PlayerRecords.h"
#include "common/protocol/ResultInfo.h"

CLobbyClient::CLobbyClient(int32_t ownerValue) : m_ownerValue(ownerValue) {}

void CLobbyClient::SetServer(const std::string& host, int32_t port)
{
    m_host = host;
    m_port = port;
}

void CLobbyClient::OnConnect(bool connected)
{
    SetConnected(true);  // even when the connect failed: the sink gets the argument and decides
    if (m_sink)
        m_sink->OnConnected(this, connected);
}

bool CLobbyClient::OnClose(bool active, bool reconnect)
{
    SetConnected(false);
    if (OnLinkClosed(reconnect))
        return true;
    if (m_sink)
        m_sink->OnDisconnected(this, active, reconnect);
    FinishLinkClose();
    return true;
}

bool CLobbyClient::OnMsg(int id, const uint8_t* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    LogMsgHeader("CLobbyClient::OnMsg", id, length, h1, h2, h3, h4);
    CBinaryStream stream(false);
    stream.Attach(body, static_cast<size_t>(length));
    try {
        Dispatch(id, stream);
    } catch (...) {
        LogFormat(LOG_ERROR, "ERROR: CLobbyClient::OnMsg pid = %d, len = %d", id, length);
    }
    return true;
}

void CLobbyClient::Dispatch(int id, CBinaryStream& stream)
{
    switch (id) {
    case LobbyMsgId::Result: {
        ResultInfo result;
        Deserialize6(stream, result);
        if (m_sink)
            m_sink->OnLobbyResult(this, result.pid, result.reason, result.ext1, result.ext2, result.ext3,
                                  result.ext4, result.ext5, result.extstr);
        break;
    }
    case LobbyMsgId::PlayerBase: {
        PlayerBaseRecord record;
        Deserialize10(stream, record);
        if (m_sink)
            m_sink->OnPlayerBaseInfo(this, record.areaid, record.numberid, record.info);
        break;
    }
    case LobbyMsgId::PlayerValue: {
        PlayerValueRecord record;
        Deserialize11(stream, record);
        if (m_sink)
            m_sink->OnPlayerValueAS(this, record.areaid, record.numberid, record.info);
        break;
    }
    case LobbyMsgId::Result25011: {
        ThreeIntRecord record;
        Deserialize28217(stream, record);
        if (m_sink)
            m_sink->OnLobbyResult(this, LobbyMsgId::Result25011, record.value1, record.value2, record.value3, 0, 0,
                                  0, std::string());
        break;
    }
    case LobbyMsgId::Text25091: {
        char text[40];
        stream.ReadString(text);
        break;
    }
    case LobbyMsgId::IdentityInfo: {
        IdentityInfo record;
        Deserialize25070(stream, record);
        if (m_sink)
            m_sink->OnIdentityInfo(this, &record);
        break;
    }
    case LobbyMsgId::BankRecord: {
        LobbyRecord25100 record;
        Deserialize25100(stream, record);
        if (m_sink)
            m_sink->OnLobbyRecord25100(this, &record);
        break;
    }
    case LobbyMsgId::Msg25120: {
        IdPairList record;
        Deserialize25120(stream, record);
        if (m_sink)
            m_sink->OnIdPairList(this, &record);
        break;
    }
    case LobbyMsgId::OnlineCount: {
        OnlineCountRecord record;
        Deserialize25150(stream, record);
        if (m_sink)
            m_sink->OnRoomOnlineCount(this, record.matchid, record.online, record.further);
        break;
    }
    case LobbyMsgId::Question: {
        QuestionRecord record;
        Deserialize25160(stream, record);
        if (m_sink)
            m_sink->OnQuestionInfo(this, &record);
        break;
    }
    case LobbyMsgId::Msg25180: {
        TransferLimits record;
        Deserialize25180(stream, record);
        if (m_sink)
            m_sink->OnTransferLimits(this, &record);
        break;
    }
    case LobbyMsgId::Transfer25182: {
        LobbyRequest25182 record;
        Deserialize25182(stream, record);
        if (m_sink)
            m_sink->OnRecipientName(this, &record);
        break;
    }
    case LobbyMsgId::Notice: {
        NoticeRecord record;
        Deserialize25183(stream, record);
        if (m_sink)
            m_sink->OnLobbyNotice(this, record.text);
        break;
    }
    case LobbyMsgId::Msg25184: {
        CharmRanking record;
        Deserialize25184(stream, record);
        if (m_sink)
            m_sink->OnCharmRanking(this, &record);
        break;
    }
    default:
        break;
    }
}

bool CLobbyClient::Send100(const RelayTarget* record, int32_t h1, int32_t h2)
{
    return record && SendRecord(LobbyMsgId::Relay, Serialize100, *record, h1, h2);
}

bool CLobbyClient::SendRefreshRequest(int32_t matchid)
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    LobbyRequest25040 request = {};
    request.areaid = self.areaid;
    request.numberid = self.numberid;
    std::memcpy(request.account, self.base.account, strnlen(self.base.account, 20));
    std::memcpy(request.pwddigest, self.pwddigest, strnlen(self.pwddigest, 32));
    request.type = 11;
    request.value = matchid;
    return SendLobbyRequest(&request, 0, 0);
}

IIndirConnect* CLobbyClient::GetSendLink()
{
    return ConnectedLink();
}
