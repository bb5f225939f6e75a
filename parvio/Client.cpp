// The game client's end of the local link to the lobby: announce, read, hand over, send.
#include "Client.h"

#include <cstring>
#include <functional>

#include "NetSink.h"
#include "TableLink.h"
#include "foundation/base/Log.h"
#include "common/protocol/IntRecords.h"
#include "common/protocol/RoomRecords.h"
#include "common/protocol/ShellMsgId.h"
#include "platform/win/Messaging.h"

namespace {

// What the handlers of this file throw when the table window's handler threw.
struct TableHandlerFailed {};

// Hands a call to the table window on its UI thread and waits; nothing without a table window.
using ToTableFn = std::function<void(const std::function<void(ITableLink&)>&)>;

// One message the lobby sends the game client: its id, the text logged when its handling throws,
// and the handler that reads it and hands it to the table window.
struct Handler {
    int32_t id;
    const char* catchText;
    // The body comes twice, as a stream and as raw bytes with their length; only OnEndGameMsg uses
    // the raw form. A handler reports trouble by throwing.
    void (*handle)(CBinaryStream& stream, const uint8_t* body, int len, const ToTableFn& toTable);
};

// The handlers here read the record, log it and hand it over, in that order, so a body that fails
// to read never reaches the table window. The lambda borrows the local record, which works only
// because toTable waits for the call; a table method that needs the data later must copy it.
void OnGameMsg(CBinaryStream& stream, const uint8_t*, int, const ToTableFn& toTable)
{
    RelayBlob record;
    ReadRelayBlob(stream, record);
    LogFormat(LOG_DEBUG, "CClient::OnGameMsg matchid = %d, len = %d", record.matchid, record.length);
    toTable([&](ITableLink& t) { t.OnGameMsg(record); });
}

void OnChatMsg(CBinaryStream& stream, const uint8_t*, int, const ToTableFn& toTable)
{
    ChatRecord record;
    Deserialize18003(stream, record);
    LogFormat(LOG_DEBUG, "CClient::OnChatMsg channel = %d, context = %s, nickname = %s, rfield = %d, rfieldstr = %s",
              record.channel, record.context, record.nickname, record.rfield, record.rfieldstr);
    toTable([&](ITableLink& t) { t.OnChat(record); });
}

void OnChangeSeatInGame(CBinaryStream& stream, const uint8_t*, int, const ToTableFn& toTable)
{
    SeatChangeInGame record;
    Deserialize18010(stream, record);
    LogFormat(LOG_DEBUG, "CClient::OnChangeSeatInGame cnt=%d", record.count);
    toTable([&](ITableLink& t) { t.OnChangeSeatInGame(record); });
}

// A count outside 0 to 13 makes the reader throw, and OnMsg then drops the whole batch.
void OnPlayerList(CBinaryStream& stream, const uint8_t*, int, const ToTableFn& toTable)
{
    PlayerListBatch batch;
    DeserializePlayerListBatch(stream, batch);
    LogFormat(LOG_DEBUG, "CClient::OnPlayerList... count =%d", batch.count);
    toTable([&](ITableLink& t) { t.OnPlayerList(batch); });
}

void OnMatchStartMsg(CBinaryStream& stream, const uint8_t*, int, const ToTableFn& toTable)
{
    MatchStart record;
    Deserialize18040(stream, record);
    LogFormat(LOG_DEBUG, "CClient::OnMatchStartMsg matchid = %d, startlongs = %d", record.matchid, record.startlongs);
    toTable([&](ITableLink& t) { t.OnMatchStartMsg(record.matchid, record.startlongs); });
}

void OnMatchStepMsg(CBinaryStream& stream, const uint8_t*, int, const ToTableFn& toTable)
{
    MatchStep record;
    Deserialize18041(stream, record);
    LogFormat(LOG_DEBUG, "CClient::OnMatchStepMsg matchid = %d", record.matchid);
    toTable([&](ITableLink& t) { t.OnMatchStepMsg(record); });
}

void OnGameResultMsg(CBinaryStream& stream, const uint8_t*, int, const ToTableFn& toTable)
{
    GameResult record;
    Deserialize18060(stream, record);
    LogFormat(LOG_DEBUG, "CClient::OnGameResultMsg matchid = %d", record.matchid);
    toTable([&](ITableLink& t) { t.OnGameResultMsg(record); });
}

void OnRankMsg(CBinaryStream& stream, const uint8_t*, int, const ToTableFn& toTable)
{
    RankList record;
    Clear18103Record(record);
    Deserialize18103(stream, record);
    LogFormat(LOG_DEBUG, "CClient::OnRankMsg matchid = %d num = %d", record.matchid, record.count);
    toTable([&](ITableLink& t) { t.OnRankMsg(record); });
}

void OnBonusMsg(CBinaryStream& stream, const uint8_t*, int, const ToTableFn& toTable)
{
    MatchBonus record;
    Deserialize18105(stream, record);
    LogFormat(LOG_DEBUG, "CClient::OnBonusMsg greet = %s, bonusnum = %d, bestrank = %s", record.greet, record.count,
              record.bestrank);
    toTable([&](ITableLink& t) { t.OnBonusMsg(record); });
}

void OnGsPlayerLeaveMsg(CBinaryStream& stream, const uint8_t*, int, const ToTableFn& toTable)
{
    MatchLeave record;
    Deserialize18106(stream, record);
    LogFormat(LOG_DEBUG, "CClient::OnGsPlayerLeaveMsg matchid = %d", record.matchid);
    toTable([&](ITableLink& t) { t.OnGsPlayerLeaveMsg(record); });
}

void OnMatchData(CBinaryStream& stream, const uint8_t*, int, const ToTableFn& toTable)
{
    MatchParams record;
    Deserialize18110(stream, record);
    Log(LOG_DEBUG, "CClient::OnMatchData");
    toTable([&](ITableLink& t) { t.OnMatchData(record); });
}

void OnSignUpNumMsg(CBinaryStream& stream, const uint8_t*, int, const ToTableFn& toTable)
{
    int32_t signupnum = 0;
    Deserialize20001(stream, signupnum);
    LogFormat(LOG_DEBUG, "CClient::OnSignUpNumMsg signupnum = %d", signupnum);
    toTable([&](ITableLink& t) { t.OnSignUpNumMsg(signupnum); });
}

void OnEndGameMsg(CBinaryStream&, const uint8_t* body, int len, const ToTableFn& toTable)
{
    // No stream checks the length of the raw bytes, so this does it before the copy; a negative
    // length is caught too. Bytes after the fourth are ignored. The exception ends in OnMsg, which
    // logs it and drops the message.
    if (len < 4)
        throw biosexception{2};
    int32_t value = 0;
    std::memcpy(&value, body, sizeof value);
    Log(LOG_DEBUG, "CClient::OnEndGameMsg");
    toTable([&](ITableLink& t) { t.OnEndGameMsg(value); });
}

void OnBeKickedMsg(CBinaryStream& stream, const uint8_t*, int, const ToTableFn& toTable)
{
    // Zero-filled here because Deserialize20008 leaves that to its caller.
    BeKickedRecord record{};
    Deserialize20008(stream, record);
    Log(LOG_DEBUG, "CClient::OnBeKickedMsg");
    toTable([&](ITableLink& t) { t.OnBeKickedMsg(record); });
}

void OnUpdateInfoMsg(CBinaryStream& stream, const uint8_t*, int, const ToTableFn& toTable)
{
    ShellRoomInfo record;
    Deserialize20009(stream, record);
    LogFormat(LOG_DEBUG, "CClient::OnUpdateInfoMsg title = %s, link = %s", record.title, record.link);
    toTable([&](ITableLink& t) { t.OnUpdateInfoMsg(record); });
}

void OnMatchInitMsg(CBinaryStream& stream, const uint8_t*, int, const ToTableFn& toTable)
{
    MatchInit record;
    Deserialize20010(stream, record);
    LogFormat(LOG_DEBUG, "CClient::OnMatchInitMsg...等待消息 lefttime = %d, signupnum = %d, waitmatch = %s",
              record.lefttime, record.signup, record.waitmatch);
    toTable([&](ITableLink& t) { t.OnMatchInitMsg(record); });
}

// A further message takes a handler above and a row here. The text is only logged, so it need not
// match the function's name, as "OnMatchParam" for OnMatchData shows.
const Handler kHandlers[] = {
    {ShellMsgId::GameData, "CClient::OnMsg OnGameMsg catch", OnGameMsg},
    {ShellMsgId::Chat, "CClient::OnMsg OnChatMsg catch", OnChatMsg},
    {ShellMsgId::SeatChangeInGame, "CClient::OnMsg OnChangeSeatInGame catch", OnChangeSeatInGame},
    {ShellMsgId::PlayerList, "CClient::OnMsg OnPlayerList catch", OnPlayerList},
    {ShellMsgId::MatchStart, "CClient::OnMsg OnMatchStartMsg catch", OnMatchStartMsg},
    {ShellMsgId::MatchStep, "CClient::OnMsg OnMatchStepMsg catch", OnMatchStepMsg},
    {ShellMsgId::GameResult, "CClient::OnMsg OnGameResultMsg catch", OnGameResultMsg},
    {ShellMsgId::RankList, "CClient::OnMsg OnRankMsg catch", OnRankMsg},
    {ShellMsgId::MatchBonus, "CClient::OnMsg OnBonusMsg catch", OnBonusMsg},
    {ShellMsgId::MatchLeave, "CGameLogic::OnMsg OnGsPlayerLeaveMsg catch", OnGsPlayerLeaveMsg},
    {ShellMsgId::MatchParams, "CClient::OnMsg OnMatchParam catch", OnMatchData},
    {ShellMsgId::SignupNum, "CClient::OnMsg OnSignUpNumMsg catch", OnSignUpNumMsg},
    {ShellMsgId::GameEnd, "CClient::OnMsg OnEndGameMsg catch", OnEndGameMsg},
    {ShellMsgId::StandUp, "CGameLogic::OnMsg MSGBEKICKED catch", OnBeKickedMsg},
    {ShellMsgId::RoomInfo, "CClient::OnMsg OnUpdateInfoMsg catch", OnUpdateInfoMsg},
    {ShellMsgId::MatchInit, "CClient::OnMsg OnMatchInitMsg catch", OnMatchInitMsg},
};

const Handler* FindHandler(int id)
{
    for (const Handler& handler : kHandlers) {
        if (handler.id == id)
            return &handler;
    }
    return nullptr;
}

CBinaryStream& WriteRawInt(CBinaryStream& stream, const int32_t& value)
{
    stream.WriteValue(value);
    return stream;
}

// The argument must be the first of two consecutive int32, as the second is read from the memory
// behind it. SendRecord passes the reference on unchanged; a copy made on the way would lose the
// second value.
CBinaryStream& WriteTwoInts(CBinaryStream& stream, const int32_t& first)
{
    const int32_t* values = &first;
    stream.WriteValue(values[0]);
    stream.WriteValue(values[1]);
    return stream;
}

}  // namespace

// Null without a sink and while the sink has no table window. Callers fetch the pointer once and
// use it for the whole call-back.
ITableLink* CClient::Table() const
{
    return m_sink ? m_sink->m_maindlg.load() : nullptr;
}

// SendMessage returns only after the UI thread has answered, so the address of a local is enough.
// An exception does not cross the message: the answer kLinkCallThrew stands for it and becomes
// TableHandlerFailed here, without the original type. Any other answer counts as success. The UI
// thread must not wait for the dispatcher meanwhile, or both would stand still.
template <typename Call> void CClient::ToTable(ITableLink* table, Call call)
{
    std::function<void()> work = [&] { call(*table); };
    if (SendMessage(table->GetLinkWindow(), WM_LINK_CALL, reinterpret_cast<WPARAM>(&work), 0) == kLinkCallThrew)
        throw TableHandlerFailed{};
}

// Announces the table's match id with zero header values. GetMatchId runs directly on this thread,
// not through ToTable.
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
        // Clearing under the lock waits for a send in progress and makes later ones fail in
        // SendBody. The lock is released before ToTable: the dispatcher waits there for the UI
        // thread, and if that thread were trying to send, each would block the other. Nothing sets
        // m_link again, so this client stays unable to send.
        std::lock_guard<std::mutex> lock(m_lock);
        m_link = nullptr;
    }
    if (ITableLink* table = Table()) {
        try {
            // The message is shown only when no reconnect is to follow.
            if (!reconnect)
                ToTable(table, [](ITableLink& t) { t.ShowTableMessage("\r失去连接!", 3); });
        } catch (const TableHandlerFailed&) {
            Log(LOG_ERROR, "CClient::OnClose ShowTableMessage catch");
        }
        // Outside the try, so a message that failed to show does not keep the table window from
        // learning of the loss.
        table->NotifyLobbyLost(bactive, reconnect);
    }
    return true;
}

// Finds the handler by id, lays a stream over the body and lets the handler read it and hand it
// over. The four header values are ignored; an unknown id is logged and skipped.
bool CClient::OnMsg(int id, const uint8_t* body, int len, int32_t, int32_t, int32_t, int32_t)
{
    LogFormat(LOG_DEBUG, "CClient::OnMsg pid = %d, len = %d", id, len);
    const Handler* handler = FindHandler(id);
    if (!handler) {
        Log(LOG_ERROR, "CClient::OnMsg recv unknow msg");
        return true;
    }
    CBinaryStream stream(false);
    // A negative length becomes an empty stream; cast straight to size_t it would turn into a huge
    // one.
    stream.Attach(body, static_cast<size_t>(len < 0 ? 0 : len));
    ITableLink* table = Table();
    // Without a table window the record is still read and logged, then dropped.
    const ToTableFn toTable = [&](const std::function<void(ITableLink&)>& call) {
        if (table)
            ToTable(table, call);
    };
    // Catches a body that failed to read as well as TableHandlerFailed; either way this message is
    // lost, its text is logged and the link stays open.
    try {
        handler->handle(stream, body, len, toTable);
    } catch (...) {
        Log(LOG_ERROR, handler->catchText);
    }
    return true;
}

template <typename Record>
bool CClient::SendRecord(int id, CBinaryStream& (*write)(CBinaryStream&, const Record&), const Record& record,
                         int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    // Each call has its own buffer, so threads can serialise at the same time and only the sending
    // takes the lock.
    uint8_t buffer[IIndirConnect::kMaxBody] = {};
    CBinaryStream stream(false);
    stream.Attach(buffer, sizeof buffer, CBinaryStream::MODE_WRITE);
    try {
        write(stream, record);
    } catch (...) {
        return false;
    }
    // Written() cuts the body to what the writer produced: one raw int32 sends 4 bytes, not the
    // whole buffer.
    return SendBody(id, buffer, static_cast<int>(stream.Written()), h1, h2, h3, h4);
}

// Holds the lock for the whole SendMsg, so OnClose cannot clear the link in the middle and sends
// from different threads go one after another.
bool CClient::SendBody(int id, const uint8_t* body, int len, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_link) {
        LogFormat(LOG_ERROR, "client消息发送失败 m_link = %d", 0);
        return false;
    }
    return m_link->SendMsg(id, body, len, h1, h2, h3, h4);
}

// The pointer must not be null, here and in the other senders that take one. The record is written
// out before the call returns, so the caller may reuse it afterwards.
bool CClient::SendMatchIdMsg(const int32_t* matchid, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    return SendRecord(ShellMsgId::Ready, WriteRawInt, *matchid, h1, h2, h3, h4);
}

// Uses the same id and record type as OnGameMsg, so a change of layout concerns both directions.
bool CClient::SendGameMsg(const RelayBlob* record, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    return SendRecord(ShellMsgId::GameData, WriteRelayBlob, *record, h1, h2, h3, h4);
}

bool CClient::SendPlayerActMsg(const FiveIntRecord* record, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    return SendRecord(ShellMsgId::PlayerStatus, Serialize18001, *record, h1, h2, h3, h4);
}

bool CClient::SendChatMsg(const ChatRecord* record, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    return SendRecord(ShellMsgId::Chat, Serialize18003, *record, h1, h2, h3, h4);
}

// Sends the 4 raw bytes that OnEndGameMsg expects when the same id comes in.
bool CClient::SendEndGameMsg(int32_t matchid)
{
    return SendRecord(ShellMsgId::GameEnd, WriteRawInt, matchid, 0, 0, 0, 0);
}

bool CClient::SendKickMsg(const ThreeIntRecord* record)
{
    return SendRecord(ShellMsgId::Kick, Serialize28217, *record, 0, 0, 0, 0);
}

// Must be given two int32, although the type shows only one: WriteTwoInts reads both.
bool CClient::SendMsg20012(const int32_t* record, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    return SendRecord(ShellMsgId::ShowBank, WriteTwoInts, *record, h1, h2, h3, h4);
}

bool CClient::SendMsgMatchData(const MatchParams* record, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    return SendRecord(ShellMsgId::MatchParams, Serialize18110, *record, h1, h2, h3, h4);
}
