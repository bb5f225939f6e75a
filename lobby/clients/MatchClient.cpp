// The lobby's end of its connection to the match server, and the game clients of the matches.
#include "MatchClient.h"

#include "ShellClient.h"
#include "foundation/base/Log.h"
#include "common/protocol/ChatRecord.h"
#include "common/protocol/PlayerRecords.h"
#include "common/protocol/RelayBlob.h"
#include "common/protocol/ResultInfo.h"

#include <unordered_map>

namespace {

// The entry result's reason that a login elsewhere announces, whether or not the match server was
// being entered.
constexpr int32_t kMatchLoginElsewhere = 98020;

// The results that answer the client's requests.
bool IsMatchAnswer(int32_t pid, int32_t reason)
{
    // Relay and SignUp results count as answers whatever their reason. An EnterRoom result does
    // too, except with reason 98020, which may come without a request and so must not be held back
    // by the gate.
    return pid == GameMsgId::Relay || pid == GameMsgId::SignUp ||
        (pid == GameMsgId::EnterRoom && reason != kMatchLoginElsewhere);
}

}  // namespace

// Notes each request as it is sent, before it goes out. Only the ids named in IsMatchAnswer are
// noted, and the body is not needed because results are matched by id alone.
CMatchClient::CMatchClient()
{
    m_link.WatchSends([this](int id, const uint8_t*, int) {
        // Reason 0 stands for no reason yet; it differs from 98020, so an EnterRoom request is
        // noted.
        if (IsMatchAnswer(id, 0))
            m_asked.ExpectResult(id);
    });
}

// Lets go of the game clients still linked to matches; entries may be null and are then skipped.
CMatchClient::~CMatchClient()
{
    for (auto& entry : m_matchLinks) {
        if (CShellClient* shell = entry.second) {
            // The back pointer is cleared before Release because a shell with an open connection
            // may be deleted only later, at its final close, when this match client no longer
            // exists.
            shell->SetMatchClient(nullptr);
            shell->Release();
        }
        entry.second = nullptr;
    }
}

void CMatchClient::OnConnect(bool connected)
{
    Log(LOG_INFO, "连接上比赛服务");
    // A failed connect leaves the client marked unconnected, but the sink is told either way.
    SetConnected(connected);
    if (m_sink)
        m_sink->OnMatchConnected(this, connected);
}

bool CMatchClient::OnClose(bool active, bool reconnect)
{
    SetConnected(false);
    // After true the client is deleted or about to be, so the sink is not told and no member is
    // used.
    if (OnLinkClosed(reconnect))
        return true;
    if (m_sink)
        m_sink->OnMatchClosed(this, active, reconnect);
    // Has to come after the sink's call: a Release made during that call is only recorded, and the
    // deletion happens here.
    FinishLinkClose();
    return true;
}

bool CMatchClient::OnMsg(int id, const uint8_t* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    LogMsgHeader("CMatchClient::OnMsg", id, length, h1, h2, h3, h4);
    CBinaryStream stream(false);
    stream.Attach(body, static_cast<size_t>(length));
    // A record that cannot be read costs only that message. The exception stops here instead of
    // reaching the pool's thread, and the link stays open.
    try {
        // The raw body goes along with the stream because relayed messages are passed on as
        // received, not written again from the record.
        Dispatch(id, stream, body, length);
    } catch (...) {
        LogFormat(LOG_ERROR, "ERROR: CMatchClient::OnMsg pid = %d, len = %d", id, length);
    }
    return true;
}

// The messages the client takes, each to its handler; any other id is logged and dropped.
void CMatchClient::Dispatch(int id, CBinaryStream& stream, const uint8_t* body, int length)
{
    // Shared by all match clients and built on first use. A message meant for one match's game
    // needs only a RelayRecord entry with its reader and its matchid field; the others have
    // handlers that also talk to the sink.
    static const std::unordered_map<int, Handler> kHandlers = {
        {GameMsgId::Result, &CMatchClient::OnResult},
        {GameMsgId::PlayerValue, &CMatchClient::OnPlayerValue},
        {GameMsgId::GameData, &CMatchClient::RelayRecord<RelayBlob, ReadRelayBlob, &RelayBlob::matchid>},
        {GameMsgId::Chat, &CMatchClient::RelayRecord<ChatRecord, Deserialize18003, &ChatRecord::matchid>},
        {GameMsgId::MatchStart, &CMatchClient::OnMatchStart},
        {GameMsgId::MatchStep, &CMatchClient::RelayRecord<MatchStep, Deserialize18041, &MatchStep::matchid>},
        {GameMsgId::GameResult, &CMatchClient::RelayRecord<GameResult, Deserialize18060, &GameResult::matchid>},
        {GameMsgId::RankList, &CMatchClient::RelayRecord<RankList, Deserialize18103, &RankList::matchid>},
        {GameMsgId::MatchBonus, &CMatchClient::RelayRecord<MatchBonus, Deserialize18105, &MatchBonus::matchid>},
        {GameMsgId::MatchLeave, &CMatchClient::RelayRecord<MatchLeave, Deserialize18106, &MatchLeave::matchid>},
        {GameMsgId::MatchParams, &CMatchClient::OnMatchParams},
        {GameMsgId::MyMatchList, &CMatchClient::OnMyMatchList},
        {GameMsgId::MatchStatusList, &CMatchClient::OnMatchStatusList},
        {GameMsgId::SignupNumList, &CMatchClient::OnSignupNumList},
    };
    const auto handler = kHandlers.find(id);
    if (handler == kHandlers.end()) {
        LogFormat(LOG_DEBUG, "未处理的消息, id = %d", id);
        return;
    }
    (this->*handler->second)(id, stream, body, length);
}

// Decodes the record just to find its matchid, then forwards the untouched body to that match's
// game client. When Read throws, nothing is forwarded.
template <typename Record, CBinaryStream& (*Read)(CBinaryStream&, Record&), int32_t Record::*Match>
void CMatchClient::RelayRecord(int id, CBinaryStream& stream, const uint8_t* body, int length)
{
    Record record;
    Read(stream, record);
    RelayToMatch(record.*Match, id, body, length);
}

void CMatchClient::OnResult(int, CBinaryStream& stream, const uint8_t*, int)
{
    ResultInfo result;
    Deserialize6(stream, result);
    // The gate is asked only for results that answer a request. A SignUp result nobody waits for
    // is dropped, while an EnterRoom result with reason 98020 skips the gate and reaches the sink.
    if (IsMatchAnswer(result.pid, result.reason) && !m_asked.TakeResult(result.pid)) {
        LogFormat(LOG_ERROR, "CMatchClient::OnMsg 未请求的结果, pid = %d", result.pid);
        return;
    }
    // The sink gets the first three ext values; ext4, ext5 and the text end here.
    if (m_sink)
        m_sink->OnResultMatchClient(this, result.pid, result.reason, result.ext1, result.ext2, result.ext3);
}

void CMatchClient::OnPlayerValue(int, CBinaryStream& stream, const uint8_t*, int)
{
    PlayerValueRecord record;
    Deserialize11(stream, record);
    if (m_sink)
        m_sink->OnPlayerValue(this, record.areaid, record.numberid, record.info);
}

void CMatchClient::OnMatchStart(int id, CBinaryStream& stream, const uint8_t* body, int length)
{
    MatchStart record;
    Deserialize18040(stream, record);
    // The sink is told first and the match is looked up afterwards, so a game client that is
    // linked and connected by the time the sink returns still receives this start message.
    if (m_sink)
        m_sink->OnMatchStart(this, record.matchid);
    RelayToMatch(record.matchid, id, body, length);
}

void CMatchClient::OnMatchParams(int id, CBinaryStream& stream, const uint8_t* body, int length)
{
    Log(LOG_INFO, "得到比赛参数消息");
    // Called directly rather than from the table so that the arrival can be logged first.
    RelayRecord<MatchParams, Deserialize18110, &MatchParams::matchid>(id, stream, body, length);
}

void CMatchClient::OnMyMatchList(int, CBinaryStream& stream, const uint8_t*, int)
{
    MyMatchList record;
    Deserialize18100(stream, record);
    // The pairs lie in the local record, so the sink must copy what it wants to keep; the same
    // holds for the two list handlers below.
    if (m_sink)
        m_sink->OnMyMatch(this, record.pairs, record.count);
}

void CMatchClient::OnMatchStatusList(int, CBinaryStream& stream, const uint8_t*, int)
{
    MatchStatusList record;
    Deserialize18101(stream, record);
    if (m_sink)
        m_sink->OnMatchStatus(this, record.entries, record.count);
}

void CMatchClient::OnSignupNumList(int, CBinaryStream& stream, const uint8_t*, int)
{
    SignupNumList record;
    Deserialize18107(stream, record);
    if (m_sink)
        m_sink->OnSignupNum(this, record.entries, record.count);
}

void CMatchClient::RelayToMatch(int32_t matchid, int id, const uint8_t* body, int length)
{
    // Uses find, so an unknown matchid adds no entry to the map. A match without an entry, with a
    // null one or with a game client that has no connection loses the message: nothing is queued
    // or reported.
    auto entry = m_matchLinks.find(matchid);
    if (entry != m_matchLinks.end() && entry->second && entry->second->HasConnection())
        entry->second->SendRaw(id, body, length);
}

bool CMatchClient::SignUp(int32_t matchid)
{
    // The sink hears of the sign-up before the request goes out and whatever the send returns;
    // only the return value tells whether it was sent.
    if (m_sink)
        m_sink->OnSignUp(this, matchid);
    const FiveIntRecord record{matchid, 1, 0, 0, 0};
    return Send18102(&record, 0, 0);
}

// Only tells the sink; no message goes to the server from here.
void CMatchClient::Withdraw(int32_t matchid)
{
    if (m_sink)
        m_sink->OnWithdraw(this, matchid);
}

bool CMatchClient::RequestMyMatch()
{
    // The second value is the id of the list wanted, so the same message 18001 serves both list
    // requests. The answer arrives in OnMyMatchList and is taken without asking the gate.
    const FiveIntRecord record{0, GameMsgId::MyMatchList, 0, 0, 0};
    return Send18001(&record, 0, 0);
}

bool CMatchClient::RequestMatchStatus()
{
    // Same request with the other list's id; OnMatchStatusList receives the answer.
    const FiveIntRecord record{0, GameMsgId::MatchStatusList, 0, 0, 0};
    return Send18001(&record, 0, 0);
}

bool CMatchClient::SendReady(int32_t matchid)
{
    return Send20001(matchid, 0, 0);
}

bool CMatchClient::Send20006(int32_t value)
{
    // Three arguments select the other overload, so this does not call itself.
    return Send20006(value, 0, 0);
}

// A null record returns false without sending. Once sent, the request is noted by the watch, which
// lets OnResult accept its EnterRoom result.
bool CMatchClient::Send18004(const EnterRoomRequest* record, int32_t h1, int32_t h2)
{
    return record && SendRecord(GameMsgId::EnterRoom, Serialize18004, *record, h1, h2);
}

bool CMatchClient::Send18031(const SeatAction* record, int32_t h1, int32_t h2)
{
    return record && SendRecord(GameMsgId::SeatAction, Serialize18031, *record, h1, h2);
}

// The relay request is also one whose result OnResult accepts only after it was sent.
bool CMatchClient::Send100(const RelayTarget* record, int32_t h1, int32_t h2)
{
    return record && SendRecord(GameMsgId::Relay, Serialize100, *record, h1, h2);
}

bool CMatchClient::SendRaw(int id, const uint8_t* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    // Goes straight to m_link and not through GetSendLink, so only the presence of a handle is
    // checked here, not the connected state. The watch still sees the id, so a raw request is
    // noted like a typed one.
    return m_link.SendMsg(id, body, length, h1, h2, h3, h4);
}

// Source of the link for the typed senders; SendRaw does not use it.
IIndirConnect* CMatchClient::GetSendLink()
{
    return ConnectedLink();
}
