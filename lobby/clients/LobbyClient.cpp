// The lobby's end of its connection to the lobby (verify) server.
#include "LobbyClient.h"

#include <cstring>

#include "foundation/base/Log.h"
#include "foundation/util/LocalPlayer.h"
#include "common/protocol/IntRecords.h"
#include "common/protocol/PlayerRecords.h"
#include "common/protocol/ResultInfo.h"
#include "SentRecord.h"

namespace {

// The kinds of 25040 request whose answer is a record of its own, and that record's id.
constexpr int32_t kRefreshOnlineCount = 11;  // answered by 25150, about the value (a matchid)
constexpr struct {
    int32_t type;
    int32_t answer;
} kRecordRequests[] = {{8, LobbyMsgId::IdentityInfo}, {12, LobbyMsgId::Question}, {24, LobbyMsgId::Msg25180}};

}  // namespace

CLobbyClient::CLobbyClient(int32_t ownerValue) : m_ownerValue(ownerValue)
{
    m_link.WatchSends([this](int id, const uint8_t* body, int length) { NoteRequest(id, body, length); });
}

// Every request may be answered by a result of its id; some also by a record (25040 by its kind).
void CLobbyClient::NoteRequest(int id, const uint8_t* body, int length)
{
    switch (id) {
    case LobbyMsgId::LobbyRequest: {
        LobbyRequest25040 request;
        if (!ReadSentRecord(body, length, Deserialize25040, &request))
            return;
        m_asked.ExpectResult(id, request.type);
        if (request.type == kRefreshOnlineCount)
            m_asked.ExpectMessage(LobbyMsgId::OnlineCount, request.value);
        for (const auto& kind : kRecordRequests)
            if (kind.type == request.type)
                m_asked.ExpectMessage(kind.answer);
        return;
    }
    case LobbyMsgId::SystemInfo:
        return;
    case LobbyMsgId::BankRecord:
    case LobbyMsgId::Question:
    case LobbyMsgId::Transfer25182:
        m_asked.ExpectMessage(id);
        break;
    case LobbyMsgId::NoviceCard:
        m_asked.ExpectMessage(LobbyMsgId::Notice);
        break;
    default:
        break;
    }
    m_asked.ExpectResult(id);
}

bool CLobbyClient::Awaited(bool awaited, const char* kind, int32_t id)
{
    if (!awaited)
        LogFormat(LOG_ERROR, "CLobbyClient::OnMsg 未请求的%s, pid = %d", kind, id);
    return awaited;
}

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
        const int64_t about = result.pid == LobbyMsgId::LobbyRequest ? result.ext1 : CAnswerGate::kAny;
        if (!Awaited(m_asked.TakeResult(result.pid, about), "结果", result.pid))
            break;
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
        if (!Awaited(m_asked.TakeMessage(id), "应答", id))
            break;
        if (m_sink)
            m_sink->OnIdentityInfo(this, &record);
        break;
    }
    case LobbyMsgId::BankRecord: {
        LobbyRecord25100 record;
        Deserialize25100(stream, record);
        if (!Awaited(m_asked.TakeMessage(id), "应答", id))
            break;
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
        if (!Awaited(m_asked.TakeMessage(id, record.matchid), "在线人数", record.matchid))
            break;
        if (m_sink)
            m_sink->OnRoomOnlineCount(this, record.matchid, record.online, record.further);
        break;
    }
    case LobbyMsgId::Question: {
        QuestionRecord record;
        Deserialize25160(stream, record);
        if (!Awaited(m_asked.TakeMessage(id), "应答", id))
            break;
        if (m_sink)
            m_sink->OnQuestionInfo(this, &record);
        break;
    }
    case LobbyMsgId::Msg25180: {
        TransferLimits record;
        Deserialize25180(stream, record);
        if (!Awaited(m_asked.TakeMessage(id), "应答", id))
            break;
        if (m_sink)
            m_sink->OnTransferLimits(this, &record);
        break;
    }
    case LobbyMsgId::Transfer25182: {
        LobbyRequest25182 record;
        Deserialize25182(stream, record);
        if (!Awaited(m_asked.TakeMessage(id), "应答", id))
            break;
        if (m_sink)
            m_sink->OnRecipientName(this, &record);
        break;
    }
    case LobbyMsgId::Notice: {
        NoticeRecord record;
        Deserialize25183(stream, record);
        if (!Awaited(m_asked.TakeMessage(id), "应答", id))
            break;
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
