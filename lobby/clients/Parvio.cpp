// The lobby's end of the connection to one room's game server.
#include "Parvio.h"

#include <cstring>

#include "ShellClient.h"
#include "foundation/base/Log.h"
#include "foundation/util/LocalPlayer.h"
#include "common/protocol/PlayerRecords.h"
#include "common/protocol/ResultCode.h"
#include "common/protocol/ResultInfo.h"
#include "SentRecord.h"
#include "lobby/core/LobbyMessages.h"

namespace {

// The game-master consoles' commands (29001) are answered by one record of several kinds.
constexpr int32_t kGmAnswer = 29000;

// A player as a signature request and its answer name it: areaid, then numberid.
int64_t PlayerAbout(int32_t areaid, int32_t numberid)
{
    // Both halves pass through uint32_t so that a negative numberid cannot sign-extend over the
    // areaid. Areaid 1 with numberid 5 gives 0x0000000100000005, and numberid -1 fills just the
    // low half with ones.
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(areaid)) << 32 |
                                static_cast<uint32_t>(numberid));
}

// Whether a result of this pid answers one of the client's requests (the seat results 18030 and
// 18031 also announce the room's events, and are always taken, as are a login elsewhere, whether or
// not the room was being entered, and the hall's call for a table's players, which it sends every
// lobby at the table whether or not that lobby asked anything).
bool IsGameAnswer(int32_t pid, int32_t reason)
{
    // NoteRequest and DispatchPlayer both use this list, so a request is noted for the same pids
    // whose results are gated. An id added to one side alone would have its results dropped or its
    // expectations left standing.
    switch (pid) {
    case GameMsgId::EnterRoom:
        // False here makes DispatchPlayer skip the gate, so a login elsewhere does not use up the
        // result a pending entry still awaits.
        return reason != ResultCode::LoggedInElsewhere;
    case GameMsgId::PlayerStatus:
        return reason != ResultCode::TablePlayersWanted;
    case GameMsgId::Relay:
    case GameMsgId::Chat:
    case GameMsgId::Lottery:
    case GameMsgId::Gift:
    case GameMsgId::Msg25200:
    case GameMsgId::Signature:
    case GameMsgId::FlowerExchange:
    case GameMsgId::UseProp:
        return true;
    default:
        return false;
    }
}

}  // namespace

CParvio::CParvio(int32_t matchid) : m_matchid(matchid)
{
    // Watching the link spares the senders from noting their own requests; SendRaw uses the same
    // link, so relayed requests are noted too. The lambda holds a bare this and must not be called
    // after the client is gone.
    m_link.WatchSends([this](int id, const uint8_t* body, int length) { NoteRequest(id, body, length); });
}

// Reads the outgoing body to learn which answer to await. DispatchPlayer, DispatchRoom and
// DispatchGm later take what is noted here, so the keys must be built alike on both sides.
void CParvio::NoteRequest(int id, const uint8_t* body, int length)
{
    switch (id) {
    case GameMsgId::FindPlayer: {
        FindPlayerRecord request;
        // A request for number 12345 is noted under that number, and DispatchRoom looks it up by
        // the same field of the answer. A body that cannot be read notes nothing.
        if (ReadSentRecord(body, length, Deserialize18091, &request))
            m_asked.ExpectMessage(id, request.findnumberid);
        break;
    }
    case GameMsgId::Signature: {
        TextRecord request;
        if (!ReadSentRecord(body, length, Deserialize25201, &request))
            break;
        // Expected whatever value3 is, as a query can also be answered by a result; the record
        // expected below comes on top of it.
        m_asked.ExpectResult(id);
        if (request.value3 == 1)  // a query: the signature comes as a record of its own
            m_asked.ExpectMessage(id, PlayerAbout(request.value1, request.value2));
        break;
    }
    case GameMsgId::GmCommand:
        // The kind of answer is not known from the command, so all the kinds share this one key:
        // identity, signature, text, record lists, online list and player data.
        m_asked.ExpectMessage(kGmAnswer);
        break;
    default:
        // Reason 0 stands in because a request has none yet. Ids outside the list note nothing,
        // since their results are taken without asking the gate.
        if (IsGameAnswer(id, 0))
            m_asked.ExpectResult(id);
        break;
    }
}

void CParvio::ExpectPropUse()
{
    // The request leaves on another link, which the watcher set in the constructor does not see.
    // Without this call DispatchPlayer would drop the result as unrequested.
    m_asked.ExpectResult(GameMsgId::UseProp);
}

bool CParvio::Awaited(bool awaited, int32_t id)
{
    // The gate has already been asked when the argument was evaluated; this adds just the log line
    // and hands the answer back for use in the caller's condition.
    if (!awaited)
        LogFormat(LOG_ERROR, "CParvio::OnMsg 未请求的应答, matchid = %d, pid = %d", m_matchid, id);
    return awaited;
}

void CParvio::OnConnect(bool connected)
{
    Log(LOG_INFO, "成功连接上游戏服务器");
    // Set before the sink is told, so that a sink that sends from its call-back finds the new
    // state in place.
    SetConnected(connected);
    if (m_sink)
        m_sink.load()->OnConnect(this, connected);
}

bool CParvio::OnClose(bool active, bool reconnect)
{
    LogFormat(LOG_INFO, "CParvio::OnClose, bactive = %d, reconnect = %d", active ? 1 : 0, reconnect ? 1 : 0);
    // Counted before the reconnection check, so closes that will be reconnected count as well,
    // until ResetCloseCount.
    ++m_closeCount;
    SetConnected(false);
    // An active close is never reconnected, so it is final like every close without reconnection.
    if (OnLinkClosed(reconnect))
        return true;
    // Reached just for a final close: when OnLinkClosed returns true, neither the sink nor
    // FinishLinkClose is called.
    if (m_sink)
        m_sink.load()->OnGameServerClosed(this, active, reconnect);
    FinishLinkClose();
    return true;
}

bool CParvio::OnMsg(int id, const uint8_t* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    LogMsgHeader("CParvio::OnMsg", id, length, h1, h2, h3, h4);
    // One stream serves all four dispatchers. Each returns false for an unknown id before reading
    // anything, so the next one still starts at the beginning of the body; a new dispatcher must
    // do the same.
    CBinaryStream stream(false);
    stream.Attach(body, static_cast<size_t>(length));
    // An exception from decoding or from a sink ends this message alone and the link stays up.
    // Steps already done, such as the chat relay, are not undone.
    try {
        if (!DispatchPlayer(id, stream) && !DispatchRoom(id, stream) && !DispatchMatch(id, stream, body, length) &&
            !DispatchGm(id, stream))
            LogFormat(LOG_ERROR, "pid = %d", id);
    } catch (...) {
        LogFormat(LOG_ERROR, "ERROR: CParvio::OnMsg pid = %d, len = %d", id, length);
    }
    return true;
}

bool CParvio::DispatchPlayer(int id, CBinaryStream& stream)
{
    switch (id) {
    case GameMsgId::Result: {
        ResultInfo result;
        Deserialize6(stream, result);
        // The order of the two tests matters: TakeResult is asked just for gated pids, so results
        // that announce events pass without touching an expectation.
        if (IsGameAnswer(result.pid, result.reason) && !Awaited(m_asked.TakeResult(result.pid), result.pid))
            return true;
        if (m_sink)
            m_sink.load()->OnGameServerResult(this, result.pid, result.reason, result.ext1, result.ext2, result.ext3,
                                              result.ext4, result.ext5, result.extstr);
        return true;
    }
    case GameMsgId::PlayerBase: {
        PlayerBaseRecord record;
        Deserialize10(stream, record);
        if (m_sink)
            m_sink.load()->OnPlayerBaseInfo(this, record.areaid, record.numberid, record.info);
        return true;
    }
    case GameMsgId::PlayerValue: {
        PlayerValueRecord record;
        Deserialize11(stream, record);
        if (m_sink)
            m_sink.load()->OnPlayerValue(this, record.areaid, record.numberid, record.info);
        return true;
    }
    case GameMsgId::PlayerGame: {
        PlayerGameRecord record;
        Deserialize12(stream, record);
        if (m_sink)
            m_sink.load()->OnPlayerGameinfo(this, record.areaid, record.numberid, record.info);
        return true;
    }
    case GameMsgId::IdentityInfo: {
        IdentityInfo record;
        Deserialize25070(stream, record);
        // The gate is asked after decoding, here and in the other gated cases, so a body that
        // throws while being decoded does not use up the expectation.
        if (!Awaited(m_asked.TakeMessage(kGmAnswer), id))
            return true;
        if (m_sink)
            m_sink.load()->OnIdentityInfo(this, record);
        return true;
    }
    case GameMsgId::Signature: {
        TextRecord record;
        Deserialize25201(stream, record);
        // The player's own query is tried first. When it matches, the console's expectation is not
        // touched and stays for its own answer.
        if (!Awaited(m_asked.TakeMessage(id, PlayerAbout(record.value1, record.value2)) ||
                         m_asked.TakeMessage(kGmAnswer),
                     id))
            return true;
        if (m_sink)
            m_sink.load()->OnTextRecord(this, record);
        return true;
    }
    case GameMsgId::PlayerStatus: {
        FiveIntRecord record;
        Deserialize18001(stream, record);
        // The record's value1 is not passed on; -1 fills the two arguments before the values, and
        // value3 goes ahead of value2.
        if (m_sink)
            m_sink.load()->OnPlayerStatus(this, -1, -1, record.value3, record.value2, record.value4, record.value5);
        return true;
    }
    case GameMsgId::Relation: {
        FiveIntRecord record;
        // A relation has the same five-integer layout as message 18001, so it shares that reader.
        Deserialize18001(stream, record);
        if (m_sink)
            m_sink.load()->OnRelation(this, record.value1, record.value2, record.value3, record.value4, record.value5);
        return true;
    }
    default:
        return false;
    }
}

bool CParvio::DispatchRoom(int id, CBinaryStream& stream)
{
    switch (id) {
    case GameMsgId::RoomTexts: {
        RoomTexts texts;
        Deserialize18006(stream, texts);
        // One message feeds three call-backs, in the order columns, parameters, titles.
        if (m_sink) {
            m_sink.load()->SetPlayerListColumns(this, texts.columns);
            m_sink.load()->SetRoomParam(this, texts.params);
            m_sink.load()->SetPlayerListSpec(this, texts.titles);
        }
        return true;
    }
    case GameMsgId::EntryList: {
        EntryList record;
        Deserialize18011(stream, record);
        // The record is a local, so the pointer is good for the length of the call; a sink that
        // needs the entries later must copy them.
        if (m_sink)
            m_sink.load()->OnEntryList(this, &record);
        return true;
    }
    case GameMsgId::TableList: {
        TableList record;
        Deserialize18021(stream, record);
        if (m_sink)
            m_sink.load()->OnTableList(this, record.matchid, record.value3, record.value4, record.tables, record.count);
        return true;
    }
    case GameMsgId::PlayerList: {
        PlayerList record;
        Deserialize18022(stream, record);
        if (m_sink)
            m_sink.load()->OnPlayerList(this, record.matchid, record.page, record.pagecount, record.players,
                                        record.count);
        return true;
    }
    case GameMsgId::ChangeSeat: {
        SeatRequest record;
        Deserialize18030(stream, record);
        if (m_sink)
            m_sink.load()->OnSeatRequest(this, record);
        return true;
    }
    case GameMsgId::SeatAction: {
        SeatAction record;
        Deserialize18031(stream, record);
        if (m_sink)
            m_sink.load()->OnCoinLimit(this, record);
        return true;
    }
    case GameMsgId::TableRestart: {
        TableRestart record;
        Deserialize18050(stream, record);
        if (m_sink)
            m_sink.load()->OnTableRestart(this, record.matchid, record.tableid, record.flag);
        return true;
    }
    case GameMsgId::MovePlayer: {
        MovePlayerRecord record;
        Deserialize18090(stream, record);
        if (m_sink)
            m_sink.load()->OnMovePlayer(this, record);
        return true;
    }
    case GameMsgId::FindPlayer: {
        FindPlayerRecord record;
        Deserialize18091(stream, record);
        // The number in the answer must be one that was searched for; an answer about another
        // player is logged and dropped.
        if (!Awaited(m_asked.TakeMessage(id, record.findnumberid), id))
            return true;
        // The message carries the address of a local record, so the receiver must be finished with
        // it before this handler returns.
        SendToMain(LobbyMessage::kFindPlayer, reinterpret_cast<uintptr_t>(this), reinterpret_cast<intptr_t>(&record));
        return true;
    }
    // Accepted without being read, so that OnMsg does not log it as an unknown id. The result of a
    // gift request comes through DispatchPlayer instead.
    case GameMsgId::Gift:
        return true;
    default:
        return false;
    }
}

bool CParvio::DispatchMatch(int id, CBinaryStream& stream, const uint8_t* body, int length)
{
    switch (id) {
    case GameMsgId::GameData: {
        RelayBlob blob;
        ReadRelayBlob(stream, blob);
        // The game client is served before the sink here, while seat changes, match starts and
        // match steps go to the sink first. If the first step throws, the second does not run.
        ForwardToShell<ShellMsgId::GameData>(blob);
        if (m_sink)
            m_sink.load()->OnGameData(this, blob);
        return true;
    }
    case GameMsgId::Chat: {
        RelayToShell(id, body, length);  // before decoding: the game client gets it even when it does not decode
        ChatRecord record;
        Deserialize18003(stream, record);
        if (m_sink)
            m_sink.load()->OnSpeakerMessage(this, record);
        return true;
    }
    case GameMsgId::SeatChangeInGame: {
        SeatChangeInGame record;
        Deserialize18010(stream, record);
        Log(LOG_DEBUG, "CParvio::OnMsg PID_GSCLIENT_CHANGESEATINGAME lobby begin");
        if (m_sink)
            m_sink.load()->OnChangeSeatInGame(this, record);
        ForwardToShell<ShellMsgId::SeatChangeInGame>(record);
        return true;
    }
    case GameMsgId::MatchStart: {
        MatchStart record;
        Deserialize18040(stream, record);
        if (m_sink)
            m_sink.load()->OnMatchStart(this, record);
        // The shell is looked up after the sink returns, so one that the sink sets during
        // OnMatchStart still gets this record.
        ForwardToShell<ShellMsgId::MatchStart>(record);
        return true;
    }
    case GameMsgId::MatchStep: {
        MatchStep record;
        Deserialize18041(stream, record);
        if (m_sink)
            m_sink.load()->OnMatchStep(this, record);
        ForwardToShell<ShellMsgId::MatchStep>(record);
        return true;
    }
    case GameMsgId::GameResult: {
        GameResult record;
        Deserialize18060(stream, record);
        ForwardToShell<ShellMsgId::GameResult>(record);
        // The sink hears of a game result as a restart of the local player's own table: the
        // tableid is read from g_localPlayer when the message arrives, not from the record.
        if (m_sink)
            m_sink.load()->OnTableRestart(this, record.matchid, g_localPlayer.GetSelf().game.tableid, 0);
        return true;
    }
    case GameMsgId::RankList: {
        RankList record;
        Deserialize18103(stream, record);
        if (m_sink)
            m_sink.load()->OnRankList(this, record);
        // Relayed after decoding, unlike chat, so a rank list that does not decode never reaches
        // the game client.
        RelayToShell(id, body, length);
        return true;
    }
    default:
        return false;
    }
}

bool CParvio::DispatchGm(int id, CBinaryStream& stream)
{
    switch (id) {
    case GameMsgId::GmCommand: {
        GmCommandRecord record;
        Deserialize29001(stream, record);
        if (!Awaited(m_asked.TakeMessage(kGmAnswer), id))
            return true;
        if (m_sink)
            m_sink.load()->OnGmQueryText(this, record);
        return true;
    }
    case GameMsgId::GmLoginRecords:
    case GameMsgId::GmMoneyRecords: {
        GmRecordList record;
        Deserialize29002(stream, record);
        if (!Awaited(m_asked.TakeMessage(kGmAnswer), id))
            return true;
        // Both lists share one record layout, so the message id alone decides which call-back gets
        // it.
        if (m_sink && id == GameMsgId::GmLoginRecords)
            m_sink.load()->OnGmList29002(this, record);
        else if (m_sink)
            m_sink.load()->OnGmList29003(this, record);
        return true;
    }
    case GameMsgId::GmOnlineList: {
        GmOnlineList record;
        Deserialize29004(stream, record);
        if (!Awaited(m_asked.TakeMessage(kGmAnswer), id))
            return true;
        if (m_sink)
            m_sink.load()->OnGmTriples(this, record);
        return true;
    }
    case GameMsgId::GmNotice: {
        NoticeRecord record;
        Deserialize29005(stream, record);
        // A notice is an event and not an answer, so it skips the gate and leaves a console's
        // expectation in place.
        if (m_sink)
            m_sink.load()->OnGmNotice(this, record);
        return true;
    }
    case GameMsgId::GmPlayerData: {
        GmPlayerData record;
        Deserialize29006(stream, record);
        if (!Awaited(m_asked.TakeMessage(kGmAnswer), id))
            return true;
        if (m_sink)
            m_sink.load()->OnGmPlayer(this, record);
        return true;
    }
    default:
        return false;
    }
}

void CParvio::RelayToShell(int id, const uint8_t* body, int length)
{
    // The pointer is loaded once, so the test and the call use the same shell even if SetShell
    // runs in between. Without a shell the message is dropped, not kept for later.
    if (CShellClient* shell = m_shell.load())
        shell->SendRaw(id, body, length);
}

template <int32_t Id, typename Record> void CParvio::ForwardToShell(const Record& record)
{
    // Sends the decoded record under the shell's own message id, whereas RelayToShell passes on
    // the received id and bytes.
    if (CShellClient* shell = m_shell.load())
        shell->SendProtocol<Id>(record);
}

intptr_t CParvio::SendToMain(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return m_poster ? m_poster->Send(message, wParam, lParam) : 0;
}

bool CParvio::SendRaw(int id, const uint8_t* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    // Goes straight to the link and not through GetSendLink, which is why it does not depend on
    // the connected state.
    return m_link.SendMsg(id, body, length, h1, h2, h3, h4);
}

bool CParvio::RequestTableList()
{
    // The second value names the message wanted back; the list then arrives in DispatchRoom under
    // that id and is taken without a gate.
    return SendProtocol<GameMsgId::Request>(FiveIntRecord{m_matchid, GameMsgId::TableList, 0, 0, 0});
}

bool CParvio::RequestPlayerList()
{
    return SendProtocol<GameMsgId::Request>(FiveIntRecord{m_matchid, GameMsgId::PlayerList, 0, 0, 0});
}

bool CParvio::SendChangeSeat(int32_t matchid, int32_t numberid, int32_t areaid, int32_t oldtableid, int32_t oldseat,
                             int32_t tableid, int32_t seat, int32_t numberid1, int32_t areaid1, uint8_t watch)
{
    // The 0 fills the parameter that the longer form ignores; the record is built in one place for
    // both.
    return SendChangeSeatEx(matchid, numberid, areaid, oldtableid, oldseat, tableid, seat, "", 0, numberid1, areaid1,
                            watch);
}

bool CParvio::SendChangeSeatEx(int32_t matchid, int32_t numberid, int32_t areaid, int32_t oldtableid, int32_t oldseat,
                               int32_t tableid, int32_t seat, const char* password, int32_t, int32_t numberid1,
                               int32_t areaid1, uint8_t watch)
{
    SeatRequest request;
    // Clearing the whole record first also provides the password's terminator, since the copy
    // below never writes the last byte.
    std::memset(&request, 0, sizeof request);
    request.matchid = matchid;
    request.numberid = numberid;
    request.areaid = areaid;
    request.oldtableid = oldtableid;
    request.oldseat = oldseat;
    request.tableid = tableid;
    request.seat = seat;
    // A null password leaves the field zeroed. A longer one is cut: of 40 characters, the first 32
    // are sent.
    if (password)
        std::memcpy(request.password, password, strnlen(password, sizeof request.password - 1));
    request.numberid1 = numberid1;
    request.areaid1 = areaid1;
    request.watch = watch;
    return SendProtocol<GameMsgId::ChangeSeat>(request);
}

bool CParvio::SendStandUp(int32_t matchid, int32_t areaid, int32_t numberid, int32_t, int32_t)
{
    // The second field selects the action: 1 stands up, 2 kicks and 3 invites. The record takes
    // numberid before areaid, the reverse of the parameters, so the two are easily swapped.
    return SendProtocol<GameMsgId::SeatAction>(SeatAction{matchid, 1, numberid, areaid, 0, 0});
}

bool CParvio::SendKickPlayer(int32_t matchid, int32_t areaid, int32_t numberid, int32_t tableid, int32_t seat)
{
    return SendProtocol<GameMsgId::SeatAction>(SeatAction{matchid, 2, numberid, areaid, tableid, seat});
}

bool CParvio::SendInvite(int32_t matchid, int32_t areaid, int32_t numberid, int32_t tableid)
{
    // An invitation names a table but no seat, so the last field is 0.
    return SendProtocol<GameMsgId::SeatAction>(SeatAction{matchid, 3, numberid, areaid, tableid, 0});
}

bool CParvio::SendRelation(int32_t areaid, int32_t numberid, int32_t otherAreaid, int32_t otherNumberid, int32_t kind)
{
    return SendProtocol<GameMsgId::Relation>(FiveIntRecord{areaid, numberid, otherAreaid, otherNumberid, kind});
}

bool CParvio::SendGift(int32_t areaid, int32_t numberid, int32_t otherAreaid, int32_t otherNumberid, int32_t giftIndex)
{
    // The watcher notes this send, so the gift's result is let through when it comes.
    return SendProtocol<GameMsgId::Gift>(FiveIntRecord{areaid, numberid, otherAreaid, otherNumberid, giftIndex});
}

bool CParvio::SendJoinGame(int32_t matchid, int32_t areaid, int32_t numberid)
{
    // Here areaid comes before numberid, unlike in the seat actions.
    return SendProtocol<GameMsgId::JoinGame>(ThreeIntRecord{matchid, areaid, numberid});
}

bool CParvio::SendFlowerExchange(int32_t areaid, int32_t numberid, int32_t optionKind, int32_t flowers)
{
    FlowerExchange record;
    // Fields not assigned below go out as zero.
    std::memset(&record, 0, sizeof record);
    record.areaid = areaid;
    record.numberid = numberid;
    record.kind = 5;
    record.flowers = flowers;
    record.optionKind = optionKind;
    return SendProtocol<GameMsgId::FlowerExchange>(record);
}

IIndirConnect* CParvio::GetSendLink()
{
    // The link used by the typed senders, such as SendProtocol; SendRaw does not ask for it.
    return ConnectedLink();
}
