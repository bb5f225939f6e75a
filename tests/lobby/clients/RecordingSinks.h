// Recording stand-ins for the main window: the clients' sinks and the poster, as text lines.
#pragma once

#include <functional>

#include "CallLog.h"
#include "lobby/clients/CoinServerSink.h"
#include "lobby/clients/GameServerSink.h"
#include "lobby/clients/LobbyClientSink.h"
#include "lobby/clients/MainWindowPoster.h"
#include "lobby/clients/MatchClientSink.h"
#include "lobby/clients/MatchRoomSink.h"
#include "lobby/clients/PropTable.h"
#include "common/protocol/ResultInfo.h"

// Every callback is flattened at once into one text entry, built by Call from the callback's name
// and arguments, such as OnConnected(true). The client pointer is left unnamed and out of the
// text, so an expected string doesn't depend on an address. Tests wait for these strings in the
// log, so a changed name, field or field order here changes what they must expect.
class RecordingLobbySink : public ILobbyClientSink {
public:
    CallLog log;

    void OnLobbyResult(CLobbyClient*, int32_t pid, int32_t reason, int32_t ext1, int32_t ext2, int32_t ext3,
                       int32_t ext4, int32_t ext5, const std::string& extstr) override
    {
        log.Add(Call("OnLobbyResult", pid, reason, ext1, ext2, ext3, ext4, ext5, extstr));
    }
    void OnConnected(CLobbyClient*, bool connected) override { log.Add(Call("OnConnected", connected)); }
    void OnDisconnected(CLobbyClient*, bool active, bool reconnect) override
    {
        log.Add(Call("OnDisconnected", active, reconnect));
    }
    // The record comes by value, and only some of its fields go into the text. A wrong value in a
    // field that isn't listed would pass unnoticed by a test that compares the entry.
    void OnPlayerBaseInfo(CLobbyClient*, int32_t areaid, int32_t numberid, PlayerBaseInfo info) override
    {
        log.Add(Call("OnPlayerBaseInfo", areaid, numberid, info.account, info.nickname, info.sex, info.avatar,
                     info.seniordays));
    }
    void OnPlayerValueAS(CLobbyClient*, int32_t areaid, int32_t numberid, PlayerValue value) override
    {
        log.Add(Call("OnPlayerValueAS", areaid, numberid, value.experience, value.coin3, value.morality));
    }
    void OnRoomOnlineCount(CLobbyClient*, int32_t matchid, int32_t online, int32_t further) override
    {
        log.Add(Call("OnRoomOnlineCount", matchid, online, further));
    }
    // Records passed by pointer are read inside the callback and the pointer isn't kept, so they
    // need to live no longer than the call. There is no null check: the caller must pass a record.
    void OnIdentityInfo(CLobbyClient*, const IdentityInfo* r) override
    {
        log.Add(Call("OnIdentityInfo", r->numberid, r->areaid, r->pwddigest, r->legalname, r->email));
    }
    void OnLobbyRecord25100(CLobbyClient*, const LobbyRecord25100* r) override
    {
        log.Add(Call("OnLobbyRecord25100", r->value1, r->pwddigest, r->value5, r->text2, r->value7));
    }
    void OnIdPairList(CLobbyClient*, const IdPairList* r) override
    {
        // The pairs are joined into one string argument, each followed by a space. Two pairs {1,2}
        // and {3,4} give "1:2 3:4 ", with the last space kept, so an expected string needs it too.
        // A count of 0 leaves the string empty.
        std::string pairs;
        for (int i = 0; i < r->count; ++i)
            pairs += std::to_string(r->pairs[i][0]) + ":" + std::to_string(r->pairs[i][1]) + " ";
        log.Add(Call("OnIdPairList", r->count, pairs));
    }
    void OnQuestionInfo(CLobbyClient*, const QuestionRecord* r) override
    {
        // Of the raw values the first alone is logged, next to the decoded fields.
        log.Add(Call("OnQuestionInfo", r->kind, r->question, r->raw[0], r->answer, r->serverValue, r->account));
    }
    void OnTransferLimits(CLobbyClient*, const TransferLimits* r) override
    {
        log.Add(Call("OnTransferLimits", r->reserve, r->value4, r->value5, r->value6));
    }
    void OnRecipientName(CLobbyClient*, const LobbyRequest25182* r) override
    {
        log.Add(Call("OnRecipientName", r->numberid, r->nickname));
    }
    void OnCharmRanking(CLobbyClient*, const CharmRanking* r) override
    {
        // The ranking is a fixed array without a count, so both ends can be read unconditionally.
        // Logging the first and the last entry shows that decoding started at the right place and
        // was still aligned at the end, without listing all entries in between.
        const CharmEntry& first = r->entries[0];
        const CharmEntry& last = r->entries[CharmRanking::kEntries - 1];
        log.Add(Call("OnCharmRanking", first.rank, first.numberid, first.value3, first.value4, first.charm,
                     first.nickname, last.rank, last.nickname));
    }
    void OnLobbyNotice(CLobbyClient*, const char* text) override { log.Add(Call("OnLobbyNotice", text)); }
};

class RecordingCoinSink : public ICoinServerSink {
public:
    // Each sink has a log of its own. Names such as OnPlayerValue and OnPlayerBaseInfo occur in
    // several sinks, and separate logs keep their entries from being mixed up.
    CallLog log;

    void OnConnect(CCoinServer*, bool connected) override { log.Add(Call("OnConnect", connected)); }
    void OnPlayerGameinfo(CCoinServer*, int32_t areaid, int32_t numberid, PlayerGameInfo info) override
    {
        log.Add(Call("OnPlayerGameinfo", areaid, numberid, info.score, info.reserved, info.ext4, info.extra1));
    }
    void OnPlayerBaseInfo(CCoinServer*, int32_t areaid, int32_t numberid, PlayerBaseInfo info) override
    {
        log.Add(Call("OnPlayerBaseInfo", areaid, numberid, info.account, info.identity, info.memberleftdays,
                     info.memberdays));
    }
    // This version lists the coin fields, where the match and game sinks log experience and
    // morality for the same record type. Expected strings therefore can't be copied from one
    // sink's tests to another's.
    void OnPlayerValue(CCoinServer*, int32_t areaid, int32_t numberid, PlayerValue value) override
    {
        log.Add(Call("OnPlayerValue", areaid, numberid, value.coin1, value.coin2, value.coin3, value.bankcoin3,
                     value.experience));
    }
};

class RecordingMatchSink : public IMatchClientSink {
public:
    CallLog log;

    void OnMatchConnected(CMatchClient*, bool connected) override { log.Add(Call("OnMatchConnected", connected)); }
    void OnMatchClosed(CMatchClient*, bool active, bool reconnect) override
    {
        log.Add(Call("OnMatchClosed", active, reconnect));
    }
    void OnResultMatchClient(CMatchClient*, int32_t pid, int32_t reason, int32_t ext1, int32_t ext2,
                             int32_t ext3) override
    {
        log.Add(Call("OnResultMatchClient", pid, reason, ext1, ext2, ext3));
    }
    // The item and flag come from the first entry and the start time from the last, so one entry
    // of text covers both ends of the array. With a count of 1 both are the same entry. With 0 the
    // array isn't touched and zeros are logged, which also keeps count - 1 from becoming index -1.
    void OnMatchStatus(CMatchClient*, const MatchStatusEntry* entries, int32_t count) override
    {
        log.Add(Call("OnMatchStatus", count, count ? entries[0].itemid : 0, count ? entries[0].flag : 0,
                     count ? entries[count - 1].starttime : 0));
    }
    // The argument points to rows of two integers. The second value of the last row is the final
    // integer of the whole array: with 3 rows it is pairs[2][1]. An empty list logs 0 for it.
    void OnMyMatch(CMatchClient*, const int32_t (*pairs)[2], int32_t count) override
    {
        log.Add(Call("OnMyMatch", count, count ? pairs[count - 1][1] : 0));
    }
    void OnPlayerValue(CMatchClient*, int32_t areaid, int32_t numberid, PlayerValue value) override
    {
        log.Add(Call("OnPlayerValue", areaid, numberid, value.experience, value.morality));
    }
    void OnMatchStart(CMatchClient*, int32_t matchid) override { log.Add(Call("OnMatchStart", matchid)); }
    void OnWithdraw(CMatchClient*, int32_t matchid) override { log.Add(Call("OnWithdraw", matchid)); }
    void OnSignUp(CMatchClient*, int32_t matchid) override { log.Add(Call("OnSignUp", matchid)); }
    // Same scheme with rows of three: the third value of the last row is logged, or 0 for an empty
    // list.
    void OnSignupNum(CMatchClient*, const int32_t (*entries)[3], int32_t count) override
    {
        log.Add(Call("OnSignupNum", count, count ? entries[count - 1][2] : 0));
    }
};

class RecordingGameSink : public IGameServerSink {
public:
    CallLog log;

    void OnGameServerResult(CParvio*, int32_t pid, int32_t reason, int32_t ext1, int32_t ext2, int32_t ext3,
                            int32_t ext4, int32_t ext5, const std::string& extstr) override
    {
        log.Add(Call("OnGameServerResult", pid, reason, ext1, ext2, ext3, ext4, ext5, extstr));
    }
    // The last table is the one logged, since it comes out right only if the tables before it were
    // decoded with the right length. An empty list gives an empty name and a flag of 0.
    void OnTableList(CParvio*, int32_t matchid, int32_t value3, int32_t value4, const TableEntry* tables,
                     int32_t count) override
    {
        log.Add(Call("OnTableList", matchid, value3, value4, count, count ? tables[count - 1].name : "",
                     count ? tables[count - 1].flag : 0));
    }
    // Here the first player stands for the list, beside the page numbers and the count, so errors
    // in later players don't show in this entry.
    void OnPlayerList(CParvio*, int32_t matchid, int32_t page, int32_t pagecount, const RoomPlayer* players,
                      int32_t count) override
    {
        log.Add(Call("OnPlayerList", matchid, page, pagecount, count, count ? players[0].base.nickname : "",
                     count ? players[0].base.seniordays : 0));
    }
    void OnSeatRequest(CParvio*, SeatRequest r) override
    {
        log.Add(Call("OnSeatRequest", r.matchid, r.oldtablelock, r.tableid, r.password, r.watch));
    }
    void OnRankList(CParvio*, RankList r) override
    {
        // The count is checked before the first name is read, so an empty ranking logs an empty
        // name and not whatever the unused entry holds.
        log.Add(Call("OnRankList", r.matchid, r.count, r.count ? r.entries[0].name : ""));
    }
    void OnMatchStep(CParvio*, MatchStep r) override { log.Add(Call("OnMatchStep", r.matchid, r.text1, r.text5)); }
    void OnPlayerStatus(CParvio*, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f) override
    {
        log.Add(Call("OnPlayerStatus", a, b, c, d, e, f));
    }
    void OnConnect(CParvio*, bool connected) override { log.Add(Call("OnConnect", connected)); }
    void OnGameServerClosed(CParvio*, bool active, bool reconnect) override
    {
        log.Add(Call("OnGameServerClosed", active, reconnect));
    }
    // Two of the values, at indexes 0 and 6, stand for the record; the ones between them aren't
    // logged.
    void OnMovePlayer(CParvio*, MovePlayerRecord r) override
    {
        log.Add(Call("OnMovePlayer", r.values[0], r.values[6]));
    }
    void SetPlayerListColumns(CParvio*, const char* text) override { log.Add(Call("SetPlayerListColumns", text)); }
    void OnEntryList(CParvio*, const EntryList* r) override
    {
        log.Add(Call("OnEntryList", r->count, r->count ? r->items[0].name : "", r->text, r->value2));
    }
    void SetRoomParam(CParvio*, const char* text) override { log.Add(Call("SetRoomParam", text)); }
    void SetPlayerListSpec(CParvio*, const char* text) override { log.Add(Call("SetPlayerListSpec", text)); }
    void OnTextRecord(CParvio*, TextRecord r) override { log.Add(Call("OnTextRecord", r.value1, r.value3, r.text)); }
    void OnIdentityInfo(CParvio*, IdentityInfo r) override { log.Add(Call("OnIdentityInfo", r.numberid, r.email)); }
    void OnCoinLimit(CParvio*, SeatAction r) override
    {
        log.Add(Call("OnCoinLimit", r.matchid, r.action, r.numberid, r.areaid, r.value1, r.value2));
    }
    void OnPlayerGameinfo(CParvio*, int32_t areaid, int32_t numberid, PlayerGameInfo info) override
    {
        log.Add(Call("OnPlayerGameinfo", areaid, numberid, info.score, info.reserved, info.ext4, info.extra1));
    }
    void OnPlayerValue(CParvio*, int32_t areaid, int32_t numberid, PlayerValue value) override
    {
        log.Add(Call("OnPlayerValue", areaid, numberid, value.experience, value.morality));
    }
    void OnSpeakerMessage(CParvio*, ChatRecord r) override
    {
        log.Add(Call("OnSpeakerMessage", r.matchid, r.channel, r.numberid, r.areaid, r.context, r.nickname, r.value));
    }
    // The record is ignored and the text is written by hand in the form Call would give without
    // arguments. Tests compare with exactly "OnMatchStart()", so logging a field here would break
    // them.
    void OnMatchStart(CParvio*, const MatchStart&) override { log.Add("OnMatchStart()"); }
    void OnPlayerBaseInfo(CParvio*, int32_t areaid, int32_t numberid, PlayerBaseInfo info) override
    {
        log.Add(Call("OnPlayerBaseInfo", areaid, numberid, info.nickname));
    }
    void OnTableRestart(CParvio*, int32_t a, int32_t b, int32_t c) override
    {
        log.Add(Call("OnTableRestart", a, b, c));
    }
    // With 4 seats the value at index 3 is logged. A count of 0 logs 0 and avoids index -1.
    void OnChangeSeatInGame(CParvio*, SeatChangeInGame r) override
    {
        log.Add(Call("OnChangeSeatInGame", r.matchid, r.count, r.count ? r.seats[r.count - 1] : 0));
    }
    void OnRelation(CParvio*, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) override
    {
        log.Add(Call("OnRelation", a, b, c, d, e));
    }
    void OnGmQueryText(CParvio*, GmCommandRecord r) override
    {
        log.Add(Call("OnGmQueryText", r.code, r.operand3, r.text));
    }
    void OnGmPlayer(CParvio*, GmPlayerData r) override
    {
        log.Add(Call("OnGmPlayer", r.value, r.player.numberid, r.player.base.nickname));
    }
    void OnGmList29002(CParvio*, GmRecordList r) override
    {
        log.Add(Call("OnGmList29002", r.value, r.count, r.count ? r.entries[0].text : ""));
    }
    // Shares its record type with OnGmList29002 but leaves out the first entry's text, so the two
    // entries have different numbers of arguments.
    void OnGmList29003(CParvio*, GmRecordList r) override { log.Add(Call("OnGmList29003", r.value, r.count)); }
    void OnGmTriples(CParvio*, GmOnlineList r) override
    {
        log.Add(Call("OnGmTriples", r.value, r.count, r.count ? r.entries[r.count - 1][2] : 0));
    }
    void OnGmNotice(CParvio*, NoticeRecord r) override { log.Add(Call("OnGmNotice", r.value, r.text)); }
    // The last element is logged with the length: for 5 bytes it is the one at index 4, so data
    // that was cut short or shifted shows up. An empty block logs 0.
    void OnGameData(CParvio*, RelayBlob r) override
    {
        log.Add(Call("OnGameData", r.matchid, r.length, r.length ? r.data[r.length - 1] : 0));
    }
};

// The main window's side of the hand-off: each message as a line, with its record decoded.
class RecordingPoster : public IMainWindowPoster {
public:
    CallLog log;

    // The record behind lParam is turned into text before the call returns. The log holds no
    // pointer into it, and the caller may reuse or free it afterwards.
    intptr_t Send(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        log.Add(Describe("Send", message, wParam, lParam));
        return 1;
    }
    // Decodes at once as well, although a posted message would normally be read later. The
    // returned true tells the caller that the message was accepted.
    bool Post(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        log.Add(Describe("Post", message, wParam, lParam));
        return true;
    }

private:
    // Both entry points share this, so a sent and a posted message differ in the first word alone.
    // The message number decides what lParam is cast to, and nothing checks the cast: a sender
    // that pairs a number with another record type makes this read the wrong memory.
    static std::string Describe(const char* kind, uint32_t message, uintptr_t wParam, intptr_t lParam)
    {
        // Numbers are logged relative to WM_USER, so message WM_USER + 147 with two zero
        // parameters reads "Post(147,0,0)".
        const int32_t offset = static_cast<int32_t>(message - WM_USER);
        switch (message) {
        // For messages with a decoded record, wParam is reduced to zero or non-zero. Its actual
        // value would differ between runs if it were an address, and the text has to be
        // repeatable.
        case LobbyMessage::kCoinResult: {
            const ResultInfo& r = *reinterpret_cast<const ResultInfo*>(lParam);
            return Call(kind, offset, wParam != 0, r.pid, r.reason, r.ext1, r.ext5, r.extstr);
        }
        // The mall and bag tables give the same kind of text but need separate cases, because
        // their element types make them different template classes.
        case LobbyMessage::kMallList:
            return Call(kind, offset, wParam != 0, reinterpret_cast<const CPropTable<PropInfo>*>(lParam)->Size());
        case LobbyMessage::kBagList:
            return Call(kind, offset, wParam != 0, reinterpret_cast<const CPropTable<BagProp>*>(lParam)->Size());
        // The fourth value of the last entry is logged, or 0 when the list is empty.
        case LobbyMessage::kStockList: {
            const StockList& r = *reinterpret_cast<const StockList*>(lParam);
            return Call(kind, offset, wParam != 0, r.count, r.count ? r.entries[r.count - 1][3] : 0);
        }
        case LobbyMessage::kFindPlayer: {
            const FindPlayerRecord& r = *reinterpret_cast<const FindPlayerRecord*>(lParam);
            return Call(kind, offset, wParam != 0, r.numberid, r.areaid, r.findnumberid, r.value9);
        }
        // Anything else is logged with both parameters as plain numbers. A message that carries a
        // pointer needs a case of its own above, or its text changes with the address.
        default:
            return Call(kind, offset, wParam, lParam);
        }
    }
};
