// The lobby's end of its connection to the match server, and the game clients of the matches.
#include "MatchClient.h"

#include "ShellClient.h"
#include "foundation/base/Log.h"
#include "common/protocol/ChatRecord.h"
#include "common/protocol/PlayerRecords.h"
#include "common/protocol/RelayBlob.h"
#include "common/protocol/ResultInfo.h"

namespace {

// The entry result's reason that a login elsewhere announces, whether or not the match server was
// being entered.
constexpr int32_t kMatchLoginElsewhere = 98020;

// The results that answer the client's requests.
bool IsMatchAnswer(int32_t pid, int32_t reason)
{
    return pid == GameMsgId::Relay || pid == GameMsgId::SignUp ||
           (pid == GameMsgId::EnterRoom && reason != kMatchLoginElsewhere);
}

}  // namespace

CMatchClient::CMatchClient()
{
    m_link.WatchSends([this](int id, const uint8_t*, int) {
        if (IsMatchAnswer(id, 0))
            m_asked.ExpectResult(id);
    });
}

CMatchClient::~CMatchClient()
{
    for (auto& entry : m_matchLinks) {
        if (CShellClient* shell = entry.second) {
            shell->SetMatchClient(nullptr);
            shell->Release();
        }
        entry.second = nullptr;
    }
}

void CMatchClient::OnConnect(bool connected)
{
    Log(LOG_INFO, "连接上比赛服务");
    SetConnected(connected);
    if (m_sink)
        m_sink->OnMatchConnected(this, connected);
}

bool CMatchClient::OnClose(bool active, bool reconnect)
{
    SetConnected(false);
    if (OnLinkClosed(reconnect))
        return true;
    if (m_sink)
        m_sink->OnMatchClosed(this, active, reconnect);
    FinishLinkClose();
    return true;
}

bool CMatchClient::OnMsg(int id, const uint8_t* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    LogMsgHeader("CMatchClient::OnMsg", id, length, h1, h2, h3, h4);
    CBinaryStream stream(false);
    stream.Attach(body, static_cast<size_t>(length));
    try {
        Dispatch(id, stream, body, length);
    } catch (...) {
        LogFormat(LOG_ERROR, "ERROR: CMatchClient::OnMsg pid = %d, len = %d", id, length);
    }
    return true;
}

void CMatchClient::Dispatch(int id, CBinaryStream& stream, const uint8_t* body, int length)
{
    switch (id) {
    case GameMsgId::Result: {
        ResultInfo result;
        Deserialize6(stream, result);
        if (IsMatchAnswer(result.pid, result.reason) && !m_asked.TakeResult(result.pid)) {
            LogFormat(LOG_ERROR, "CMatchClient::OnMsg 未请求的结果, pid = %d", result.pid);
            break;
        }
        if (m_sink)
            m_sink->OnResultMatchClient(this, result.pid, result.reason, result.ext1, result.ext2, result.ext3);
        break;
    }
    case GameMsgId::PlayerValue: {
        PlayerValueRecord record;
        Deserialize11(stream, record);
        if (m_sink)
            m_sink->OnPlayerValue(this, record.areaid, record.numberid, record.info);
        break;
    }
    case GameMsgId::GameData: {
        RelayBlob record;
        ReadRelayBlob(stream, record);
        RelayToMatch(record.matchid, id, body, length);
        break;
    }
    case GameMsgId::Chat: {
        ChatRecord record;
        Deserialize18003(stream, record);
        RelayToMatch(record.matchid, id, body, length);
        break;
    }
    case GameMsgId::MatchStart: {
        MatchStart record;
        Deserialize18040(stream, record);
        if (m_sink)
            m_sink->OnMatchStart(this, record.matchid);
        RelayToMatch(record.matchid, id, body, length);
        break;
    }
    case GameMsgId::MatchStep: {
        MatchStep record;
        Deserialize18041(stream, record);
        RelayToMatch(record.matchid, id, body, length);
        break;
    }
    case GameMsgId::GameResult: {
        GameResult record;
        Deserialize18060(stream, record);
        RelayToMatch(record.matchid, id, body, length);
        break;
    }
    case GameMsgId::RankList: {
        RankList record;
        Deserialize18103(stream, record);
        RelayToMatch(record.matchid, id, body, length);
        break;
    }
    case GameMsgId::MatchBonus: {
        MatchBonus record;
        Deserialize18105(stream, record);
        RelayToMatch(record.value1, id, body, length);
        break;
    }
    case GameMsgId::MatchLeave: {
        MatchLeave record;
        Deserialize18106(stream, record);
        RelayToMatch(record.matchid, id, body, length);
        break;
    }
    case GameMsgId::MatchParams: {
        Log(LOG_INFO, "得到比赛参数消息");
        MatchParams record;
        Deserialize18110(stream, record);
        RelayToMatch(record.matchid, id, body, length);
        break;
    }
    case GameMsgId::MyMatchList: {
        MyMatchList record;
        Deserialize18100(stream, record);
        if (m_sink)
            m_sink->OnMyMatch(this, record.pairs, record.count);
        break;
    }
    case GameMsgId::MatchStatusList: {
        MatchStatusList record;
        Deserialize18101(stream, record);
        if (m_sink)
            m_sink->OnMatchStatus(this, record.entries, record.count);
        break;
    }
    case GameMsgId::SignupNumList: {
        SignupNumList record;
        Deserialize18107(stream, record);
        if (m_sink)
            m_sink->OnSignupNum(this, record.entries, record.count);
        break;
    }
    default:
        LogFormat(LOG_DEBUG, "未处理的消息, id = %d", id);
        break;
    }
}

void CMatchClient::RelayToMatch(int32_t matchid, int id, const uint8_t* body, int length)
{
    auto entry = m_matchLinks.find(matchid);
    if (entry != m_matchLinks.end() && entry->second && entry->second->HasConnection())
        entry->second->SendRaw(id, body, length);
}

bool CMatchClient::SignUp(int32_t matchid)
{
    if (m_sink)
        m_sink->OnSignUp(this, matchid);
    const FiveIntRecord record{matchid, 1, 0, 0, 0};
    return Send18102(&record, 0, 0);
}

void CMatchClient::Withdraw(int32_t matchid)
{
    if (m_sink)
        m_sink->OnWithdraw(this, matchid);
}

bool CMatchClient::RequestMyMatch()
{
    const FiveIntRecord record{0, GameMsgId::MyMatchList, 0, 0, 0};
    return Send18001(&record, 0, 0);
}

bool CMatchClient::RequestMatchStatus()
{
    const FiveIntRecord record{0, GameMsgId::MatchStatusList, 0, 0, 0};
    return Send18001(&record, 0, 0);
}

bool CMatchClient::SendReady(int32_t matchid)
{
    return Send20001(matchid, 0, 0);
}

bool CMatchClient::Send20006(int32_t value)
{
    return Send20006(value, 0, 0);
}

bool CMatchClient::Send18004(const EnterRoomRequest* record, int32_t h1, int32_t h2)
{
    return record && SendRecord(GameMsgId::EnterRoom, Serialize18004, *record, h1, h2);
}

bool CMatchClient::Send18031(const SeatAction* record, int32_t h1, int32_t h2)
{
    return record && SendRecord(GameMsgId::SeatAction, Serialize18031, *record, h1, h2);
}

bool CMatchClient::Send100(const RelayTarget* record, int32_t h1, int32_t h2)
{
    return record && SendRecord(GameMsgId::Relay, Serialize100, *record, h1, h2);
}

bool CMatchClient::SendRaw(int id, const uint8_t* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    return m_link.SendMsg(id, body, length, h1, h2, h3, h4);
}

IIndirConnect* CMatchClient::GetSendLink()
{
    return ConnectedLink();
}
