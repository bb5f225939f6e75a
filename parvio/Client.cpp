// The game client's end of the local link to the lobby: announce, read, hand over, send.
#include "Client.h"

#include <cstring>
#include <functional>

#include "NetSink.h"
#include "TableLink.h"
#include "foundation/base/Log.h"
#include "common/protocol/IntRecords.h"
#include "common/protocol/RoomRecords.h"
#include "platform/win/Messaging.h"

namespace {

// What the handlers of this file throw when the table window's handler threw.
struct TableHandlerFailed {};

// The catch text of each message id.
const char* CatchText(int id)
{
    switch (id) {
    case 18002: return "CClient::OnMsg OnGameMsg catch";
    case 18003: return "CClient::OnMsg OnChatMsg catch";
    case 18010: return "CClient::OnMsg OnChangeSeatInGame catch";
    case 18022: return "CClient::OnMsg OnPlayerList catch";
    case 18040: return "CClient::OnMsg OnMatchStartMsg catch";
    case 18041: return "CClient::OnMsg OnMatchStepMsg catch";
    case 18060: return "CClient::OnMsg OnGameResultMsg catch";
    case 18103: return "CClient::OnMsg OnRankMsg catch";
    case 18105: return "CClient::OnMsg OnBonusMsg catch";
    case 18106: return "CGameLogic::OnMsg OnGsPlayerLeaveMsg catch";
    case 18110: return "CClient::OnMsg OnMatchParam catch";
    case 20003: return "CClient::OnMsg OnSignUpNumMsg catch";
    case 20004: return "CClient::OnMsg OnEndGameMsg catch";
    case 20008: return "CGameLogic::OnMsg MSGBEKICKED catch";
    case 20009: return "CClient::OnMsg OnUpdateInfoMsg catch";
    case 20010: return "CClient::OnMsg OnMatchInitMsg catch";
    default: return nullptr;
    }
}

CBinaryStream& WriteRawInt(CBinaryStream& stream, const int32_t& value)
{
    stream.WriteValue(value);
    return stream;
}

CBinaryStream& WriteTwoInts(CBinaryStream& stream, const int32_t& first)
{
    const int32_t* values = &first;
    stream.WriteValue(values[0]);
    stream.WriteValue(values[1]);
    return stream;
}

}  // namespace

ITableLink* CClient::Table() const
{
    return m_sink ? m_sink->m_maindlg.load() : nullptr;
}

template <typename Call>
void CClient::ToTable(ITableLink* table, Call call)
{
    std::function<void()> work = [&] { call(*table); };
    if (SendMessage(table->GetLinkWindow(), WM_LINK_CALL, reinterpret_cast<WPARAM>(&work), 0) == kLinkCallThrew)
        throw TableHandlerFailed{};
}

void CClient::OnConnect(bool connected)
{
    LogFormat(LOG_DEBUG, "CClient::OnConnect flag = %d ", connected ? 1 : 0);
    if (ITableLink* table = Table()) {
        Log(LOG_DEBUG, "CClient::OnConnect  SendMatchIDMSG");
        const int32_t matchid = table->GetMatchId();
        SendMatchIdMsg(&matchid, 0, 0, 0, 0);
    }
}

bool CClient::OnClose(bool bactive, bool reconnect)
{
    LogFormat(LOG_INFO, "CClient::OnClose bactive = %d,reconnect = %d", bactive ? 1 : 0, reconnect ? 1 : 0);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_link = nullptr;
    }
    if (ITableLink* table = Table()) {
        try {
            if (!reconnect)
                ToTable(table, [](ITableLink& t) { t.ShowTableMessage("\r失去连接!", 3); });
        } catch (const TableHandlerFailed&) {
            Log(LOG_ERROR, "CClient::OnClose ShowTableMessage catch");
        }
        table->NotifyLobbyLost(bactive, reconnect);
    }
    return true;
}

bool CClient::OnMsg(int id, const uint8_t* body, int len, int32_t, int32_t, int32_t, int32_t)
{
    LogFormat(LOG_DEBUG, "CClient::OnMsg pid = %d, len = %d", id, len);
    const char* catchText = CatchText(id);
    if (!catchText) {
        Log(LOG_ERROR, "CClient::OnMsg recv unknow msg");
        return true;
    }
    CBinaryStream stream(false);
    stream.Attach(body, static_cast<size_t>(len < 0 ? 0 : len));
    try {
        Dispatch(id, stream, body, len);
    } catch (...) {
        Log(LOG_ERROR, catchText);
    }
    return true;
}

void CClient::Dispatch(int id, CBinaryStream& stream, const uint8_t* body, int len)
{
    ITableLink* table = Table();
    switch (id) {
    case 18002: {
        RelayBlob record;
        ReadRelayBlob(stream, record);
        LogFormat(LOG_DEBUG, "CClient::OnGameMsg matchid = %d, len = %d", record.matchid, record.length);
        if (table)
            ToTable(table, [&](ITableLink& t) { t.OnGameMsg(record); });
        break;
    }
    case 18003: {
        ChatRecord record;
        Deserialize18003(stream, record);
        LogFormat(LOG_DEBUG, "CClient::OnChatMsg channel = %d, context = %s, nickname = %s, rfield = %d, rfieldstr = %s",
                  record.channel, record.context, record.nickname, record.rfield, record.rfieldstr);
        if (table)
            ToTable(table, [&](ITableLink& t) { t.OnChat(record); });
        break;
    }
    case 18010: {
        SeatChangeInGame record;
        Deserialize18010(stream, record);
        LogFormat(LOG_DEBUG, "CClient::OnChangeSeatInGame cnt=%d", record.count);
        if (table)
            ToTable(table, [&](ITableLink& t) { t.OnChangeSeatInGame(record); });
        break;
    }
    case 18022: {
        PlayerListBatch batch;
        DeserializePlayerListBatch(stream, batch);
        LogFormat(LOG_DEBUG, "CClient::OnPlayerList... count =%d", batch.count);
        if (table)
            ToTable(table, [&](ITableLink& t) { t.OnPlayerList(batch); });
        break;
    }
    case 18040: {
        MatchStart record;
        Deserialize18040(stream, record);
        LogFormat(LOG_DEBUG, "CClient::OnMatchStartMsg matchid = %d, startlongs = %d", record.matchid,
                  record.startlongs);
        if (table)
            ToTable(table, [&](ITableLink& t) { t.OnMatchStartMsg(record.matchid, record.startlongs); });
        break;
    }
    case 18041: {
        MatchStep record;
        Deserialize18041(stream, record);
        LogFormat(LOG_DEBUG, "CClient::OnMatchStepMsg matchid = %d", record.matchid);
        if (table)
            ToTable(table, [&](ITableLink& t) { t.OnMatchStepMsg(record); });
        break;
    }
    case 18060: {
        GameResult record;
        Deserialize18060(stream, record);
        LogFormat(LOG_DEBUG, "CClient::OnGameResultMsg matchid = %d", record.matchid);
        if (table)
            ToTable(table, [&](ITableLink& t) { t.OnGameResultMsg(record); });
        break;
    }
    case 18103: {
        RankList record;
        Clear18103Record(record);
        Deserialize18103(stream, record);
        LogFormat(LOG_DEBUG, "CClient::OnRankMsg matchid = %d num = %d", record.matchid, record.count);
        if (table)
            ToTable(table, [&](ITableLink& t) { t.OnRankMsg(record); });
        break;
    }
    case 18105: {
        MatchBonus record;
        Deserialize18105(stream, record);
        LogFormat(LOG_DEBUG, "CClient::OnBonusMsg greet = %s, bonusnum = %d, bestrank = %s", record.text1,
                  record.count, record.text2);
        if (table)
            ToTable(table, [&](ITableLink& t) { t.OnBonusMsg(record); });
        break;
    }
    case 18106: {
        MatchLeave record;
        Deserialize18106(stream, record);
        LogFormat(LOG_DEBUG, "CClient::OnGsPlayerLeaveMsg matchid = %d", record.matchid);
        if (table)
            ToTable(table, [&](ITableLink& t) { t.OnGsPlayerLeaveMsg(record); });
        break;
    }
    case 18110: {
        MatchParams record;
        Deserialize18110(stream, record);
        Log(LOG_DEBUG, "CClient::OnMatchData");
        if (table)
            ToTable(table, [&](ITableLink& t) { t.OnMatchData(record); });
        break;
    }
    case 20003: {
        int32_t signupnum = 0;
        Deserialize20001(stream, signupnum);
        LogFormat(LOG_DEBUG, "CClient::OnSignUpNumMsg signupnum = %d", signupnum);
        if (table)
            ToTable(table, [&](ITableLink& t) { t.OnSignUpNumMsg(signupnum); });
        break;
    }
    case 20004: {
        if (len < 4)
            throw biosexception{2};
        int32_t value = 0;
        std::memcpy(&value, body, sizeof value);
        Log(LOG_DEBUG, "CClient::OnEndGameMsg");
        if (table)
            ToTable(table, [&](ITableLink& t) { t.OnEndGameMsg(value); });
        break;
    }
    case 20008: {
        BeKickedRecord record{};
        Deserialize20008(stream, record);
        Log(LOG_DEBUG, "CClient::OnBeKickedMsg");
        if (table)
            ToTable(table, [&](ITableLink& t) { t.OnBeKickedMsg(record); });
        break;
    }
    case 20009: {
        ShellRoomInfo record;
        Deserialize20009(stream, record);
        LogFormat(LOG_DEBUG, "CClient::OnUpdateInfoMsg title = %s, link = %s", record.text1, record.text2);
        if (table)
            ToTable(table, [&](ITableLink& t) { t.OnUpdateInfoMsg(record); });
        break;
    }
    case 20010: {
        MatchInit record;
        Deserialize20010(stream, record);
        LogFormat(LOG_DEBUG, "CClient::OnMatchInitMsg...等待消息 lefttime = %d, signupnum = %d, waitmatch = %s",
                  record.lefttime, record.signup, record.waitmatch);
        if (table)
            ToTable(table, [&](ITableLink& t) { t.OnMatchInitMsg(record); });
        break;
    }
    }
}

template <typename Record>
bool CClient::SendRecord(int id, CBinaryStream& (*write)(CBinaryStream&, const Record&), const Record& record,
                         int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    uint8_t buffer[IIndirConnect::kMaxBody] = {};
    CBinaryStream stream(false);
    stream.Attach(buffer, sizeof buffer, CBinaryStream::MODE_WRITE);
    try {
        write(stream, record);
    } catch (...) {
        return false;
    }
    return SendBody(id, buffer, static_cast<int>(stream.Written()), h1, h2, h3, h4);
}

bool CClient::SendBody(int id, const uint8_t* body, int len, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_link) {
        LogFormat(LOG_ERROR, "client消息发送失败 m_link = %d", 0);
        return false;
    }
    return m_link->SendMsg(id, body, len, h1, h2, h3, h4);
}

bool CClient::SendMatchIdMsg(const int32_t* matchid, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    return SendRecord(20001, WriteRawInt, *matchid, h1, h2, h3, h4);
}

bool CClient::SendGameMsg(const RelayBlob* record, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    return SendRecord(18002, WriteRelayBlob, *record, h1, h2, h3, h4);
}

bool CClient::SendPlayerActMsg(const FiveIntRecord* record, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    return SendRecord(18070, Serialize18001, *record, h1, h2, h3, h4);
}

bool CClient::SendChatMsg(const ChatRecord* record, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    return SendRecord(18003, Serialize18003, *record, h1, h2, h3, h4);
}

bool CClient::SendEndGameMsg(int32_t matchid)
{
    return SendRecord(20004, WriteRawInt, matchid, 0, 0, 0, 0);
}

bool CClient::SendKickMsg(const ThreeIntRecord* record)
{
    return SendRecord(20011, Serialize28217, *record, 0, 0, 0, 0);
}

bool CClient::SendMsg20012(const int32_t* record, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    return SendRecord(20012, WriteTwoInts, *record, h1, h2, h3, h4);
}

bool CClient::SendMsgMatchData(const MatchParams* record, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    return SendRecord(18110, Serialize18110, *record, h1, h2, h3, h4);
}
