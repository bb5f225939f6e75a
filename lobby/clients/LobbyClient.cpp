// The lobby's end of its connection to the lobby (verify) server.
#include "LobbyClient.h"

#include <cstring>
#include <unordered_map>

#include "foundation/base/Log.h"
#include "foundation/util/LocalPlayer.h"
#include "common/protocol/IntRecords.h"
#include "common/protocol/PlayerRecords.h"
#include "common/protocol/ResultInfo.h"
#include "SentRecord.h"

namespace {

// The kinds of 25040 request whose answer is a record of its own, and that record's id.
constexpr int32_t kRefreshOnlineCount = 11;  // answered by 25150, about the value (a matchid)
// A type that is neither listed here nor 11 makes NoteRequest expect a result alone.
constexpr struct {
    int32_t type;
    int32_t answer;
} kRecordRequests[] = {{8, LobbyMsgId::IdentityInfo}, {12, LobbyMsgId::Question}, {24, LobbyMsgId::Msg25180}};

}  // namespace

// The watch runs inside every send through m_link, under its lock and before the message goes out,
// so the request is already noted when its answer comes. It captures this, which is sound because
// m_link is part of the same client.
CLobbyClient::CLobbyClient(int32_t ownerValue) : m_ownerValue(ownerValue)
{
    m_link.WatchSends([this](int id, const uint8_t* body, int length) { NoteRequest(id, body, length); });
}

// Every request may be answered by a result of its id; some also by a record (25040 by its kind).
void CLobbyClient::NoteRequest(int id, const uint8_t* body, int length)
{
    // Cases that break go on to the common ExpectResult at the end; LobbyRequest and SystemInfo
    // return early because the first notes its result by type and the second notes nothing.
    switch (id) {
    case LobbyMsgId::LobbyRequest: {
        LobbyRequest25040 request;
        // A body that cannot be read back notes nothing, so it opens the gate for no answer.
        if (!ReadSentRecord(body, length, Deserialize25040, &request))
            return;
        // The type is kept with the expected result because all 25040 requests share one id. A
        // request of type 12 waits for a result whose ext1 is 12, which is what OnResult compares.
        m_asked.ExpectResult(id, request.type);
        // The count is expected for one matchid, so requests for several rooms can be open
        // together and each answer finds its own.
        if (request.type == kRefreshOnlineCount)
            m_asked.ExpectMessage(LobbyMsgId::OnlineCount, request.value);
        // Type 8, for example, makes the gate expect an IdentityInfo record besides the result
        // noted above.
        for (const auto& kind : kRecordRequests)
            if (kind.type == request.type)
                m_asked.ExpectMessage(kind.answer);
        return;
    }
    case LobbyMsgId::SystemInfo:
        return;
    case LobbyMsgId::BankRecord:
    case LobbyMsgId::Question:
    // For these three the answering record carries the same id as the request.
    case LobbyMsgId::Transfer25182:
        m_asked.ExpectMessage(id);
        break;
    // Here the record comes under another id than the request: a NoviceCard request is what lets
    // OnNotice accept a Notice.
    case LobbyMsgId::NoviceCard:
        m_asked.ExpectMessage(LobbyMsgId::Notice);
        break;
    default:
        break;
    }
    m_asked.ExpectResult(id);
}

// Returns its first argument unchanged, so a handler can ask the gate, log and leave in one
// condition. The id is only for the log; OnOnlineCount passes a matchid there.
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
    // True means the client was released and is deleted, or will be by the Release still running,
    // so no member may be touched after it.
    if (OnLinkClosed(reconnect))
        return true;
    if (m_sink)
        m_sink->OnDisconnected(this, active, reconnect);
    // This may delete the client, so it has to stay the last use of it; the return value is a
    // constant for that reason.
    FinishLinkClose();
    return true;
}

bool CLobbyClient::OnMsg(int id, const uint8_t* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    LogMsgHeader("CLobbyClient::OnMsg", id, length, h1, h2, h3, h4);
    CBinaryStream stream(false);
    stream.Attach(body, static_cast<size_t>(length));
    // An exception from a reader, or from the sink called by a handler, ends this message only;
    // the connection stays open and the next message starts with a new stream.
    try {
        Dispatch(id, stream);
    } catch (...) {
        LogFormat(LOG_ERROR, "ERROR: CLobbyClient::OnMsg pid = %d, len = %d", id, length);
    }
    return true;
}

// The messages the client takes, each to its handler; any other id is read no further.
void CLobbyClient::Dispatch(int id, CBinaryStream& stream)
{
    // Names for the last template argument of OnRecord: kAnswer makes the record pass the gate,
    // kNews delivers it unasked.
    constexpr bool kAnswer = true;
    constexpr bool kNews = false;
    // Built once, on the first message, and shared by all clients. A new message needs an entry
    // here, and if it answers a request also a case in NoteRequest, or Awaited will drop it.
    static const std::unordered_map<int, Handler> kHandlers = {
        {LobbyMsgId::Result, &CLobbyClient::OnResult},
        {LobbyMsgId::PlayerBase, &CLobbyClient::OnPlayerBase},
        {LobbyMsgId::PlayerValue, &CLobbyClient::OnPlayerValue},
        {LobbyMsgId::Result25011, &CLobbyClient::OnResult25011},
        {LobbyMsgId::Text25091, &CLobbyClient::OnText25091},
        {LobbyMsgId::IdentityInfo,
         &CLobbyClient::OnRecord<IdentityInfo, Deserialize25070, &ILobbyClientSink::OnIdentityInfo, kAnswer>},
        {LobbyMsgId::BankRecord,
         &CLobbyClient::OnRecord<LobbyRecord25100, Deserialize25100, &ILobbyClientSink::OnLobbyRecord25100, kAnswer>},
        {LobbyMsgId::Msg25120,
         &CLobbyClient::OnRecord<IdPairList, Deserialize25120, &ILobbyClientSink::OnIdPairList, kNews>},
        {LobbyMsgId::OnlineCount, &CLobbyClient::OnOnlineCount},
        {LobbyMsgId::Question,
         &CLobbyClient::OnRecord<QuestionRecord, Deserialize25160, &ILobbyClientSink::OnQuestionInfo, kAnswer>},
        {LobbyMsgId::Msg25180,
         &CLobbyClient::OnRecord<TransferLimits, Deserialize25180, &ILobbyClientSink::OnTransferLimits, kAnswer>},
        {LobbyMsgId::Transfer25182,
         &CLobbyClient::OnRecord<LobbyRequest25182, Deserialize25182, &ILobbyClientSink::OnRecipientName, kAnswer>},
        {LobbyMsgId::Notice, &CLobbyClient::OnNotice},
        {LobbyMsgId::Msg25184,
         &CLobbyClient::OnRecord<CharmRanking, Deserialize25184, &ILobbyClientSink::OnCharmRanking, kNews>},
    };
    if (const auto handler = kHandlers.find(id); handler != kHandlers.end())
        (this->*handler->second)(id, stream);
}

// One body for the records that are only read and handed on: Read decodes, Deliver names the
// sink's method. The record is read before the gate is asked, so a body that makes Read throw
// leaves the request still waiting.
template <typename Record, CBinaryStream& (*Read)(CBinaryStream&, Record&),
          void (ILobbyClientSink::*Deliver)(CLobbyClient*, const Record*), bool Asked>
void CLobbyClient::OnRecord(int id, CBinaryStream& stream)
{
    Record record;
    Read(stream, record);
    if (Asked && !Awaited(m_asked.TakeMessage(id), "应答", id))
        return;
    // The sink gets the address of a local, which is gone when this handler returns.
    if (m_sink)
        (m_sink->*Deliver)(this, &record);
}

void CLobbyClient::OnResult(int, CBinaryStream& stream)
{
    ResultInfo result;
    Deserialize6(stream, result);
    // The result's pid is the id of the request it answers. For a LobbyRequest, ext1 tells which
    // type is meant: with ext1 = 11 it matches only a noted request of type 11. Other requests
    // were noted without a type, so kAny is used.
    const int64_t about = result.pid == LobbyMsgId::LobbyRequest ? result.ext1 : CAnswerGate::kAny;
    if (!Awaited(m_asked.TakeResult(result.pid, about), "结果", result.pid))
        return;
    if (m_sink)
        m_sink->OnLobbyResult(this, result.pid, result.reason, result.ext1, result.ext2, result.ext3, result.ext4,
                              result.ext5, result.extstr);
}

// Not checked against the gate, since the server also sends player records of itself;
// OnPlayerValue does the same.
void CLobbyClient::OnPlayerBase(int, CBinaryStream& stream)
{
    PlayerBaseRecord record;
    Deserialize10(stream, record);
    if (m_sink)
        m_sink->OnPlayerBaseInfo(this, record.areaid, record.numberid, record.info);
}

void CLobbyClient::OnPlayerValue(int, CBinaryStream& stream)
{
    PlayerValueRecord record;
    Deserialize11(stream, record);
    if (m_sink)
        m_sink->OnPlayerValueAS(this, record.areaid, record.numberid, record.info);
}

void CLobbyClient::OnResult25011(int id, CBinaryStream& stream)
{
    // The body is three integers, so the reader of 28217 serves here too. They reach the sink as
    // reason, ext1 and ext2; the remaining fields are filled with zeros and an empty text.
    ThreeIntRecord record;
    Deserialize28217(stream, record);
    // A result the login awaits, as the result record (6) of the login would be.
    if (!Awaited(m_asked.TakeResult(LobbyMsgId::Login), "结果", id))
        return;
    if (m_sink)
        m_sink->OnLobbyResult(this, LobbyMsgId::Result25011, record.value1, record.value2, record.value3, 0, 0, 0,
                              std::string());
}

void CLobbyClient::OnText25091(int, CBinaryStream& stream)
{
    char text[40];
    stream.ReadString(text);
}

void CLobbyClient::OnOnlineCount(int id, CBinaryStream& stream)
{
    OnlineCountRecord record;
    Deserialize25150(stream, record);
    // Both the id and the matchid must match. If only room 7 was asked for, a count for room 5 is
    // logged and dropped.
    if (!Awaited(m_asked.TakeMessage(id, record.matchid), "在线人数", record.matchid))
        return;
    if (m_sink)
        m_sink->OnRoomOnlineCount(this, record.matchid, record.online, record.further);
}

void CLobbyClient::OnNotice(int id, CBinaryStream& stream)
{
    NoticeRecord record;
    Deserialize25183(stream, record);
    // A notice is taken only while a NoviceCard request waits for it, the one request that notes
    // this id.
    if (!Awaited(m_asked.TakeMessage(id), "应答", id))
        return;
    if (m_sink)
        m_sink->OnLobbyNotice(this, record.text);
}

// A null record sends nothing and returns false.
bool CLobbyClient::Send100(const RelayTarget* record, int32_t h1, int32_t h2)
{
    return record && SendRecord(LobbyMsgId::Relay, Serialize100, *record, h1, h2);
}

bool CLobbyClient::SendRefreshRequest(int32_t matchid)
{
    // Works on one copy of the player, so the ids, account and digest below all come from the same
    // state.
    const RoomPlayer self = g_localPlayer.GetSelf();
    // The zeroing matters: the copies below bring no terminator, so whatever they leave untouched
    // must already be zero.
    LobbyRequest25040 request = {};
    request.areaid = self.areaid;
    request.numberid = self.numberid;
    // Copies at most 20 bytes of account and 32 of digest. A six-character account copies six
    // bytes; one that fills all 20 gets no terminator from this copy.
    std::memcpy(request.account, self.base.account, strnlen(self.base.account, 20));
    std::memcpy(request.pwddigest, self.pwddigest, strnlen(self.pwddigest, 32));
    // Type and value are what NoteRequest reads back from the sent body, so the OnlineCount answer
    // is expected for exactly this matchid.
    request.type = 11;
    request.value = matchid;
    return SendLobbyRequest(&request, 0, 0);
}

// The inherited typed senders take their link from here, so the connection state kept by OnConnect
// and OnClose decides for all of them.
IIndirConnect* CLobbyClient::GetSendLink()
{
    return ConnectedLink();
}
