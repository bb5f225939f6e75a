// The main window's mall, bag, stock, find-player, prop-dialog and loudspeaker handlers, which call the package
// scripts.
#include "MainDlg.h"

#include "foundation/base/Log.h"
#include "foundation/util/FieldText.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/clients/CoinServer.h"
#include "lobby/clients/MainWindowPoster.h"
#include "lobby/clients/PropTable.h"
#include "lobby/dialogs/DlgMe.h"
#include "common/protocol/CoinMsgId.h"
#include "common/protocol/ResultInfo.h"
#include "common/protocol/RoomRecords.h"
#include "lobby/rooms/MatchItem.h"
#include "lobby/script/CallScriptFunction.h"
#include "lobby/script/MallTables.h"
#include "lobby/script/ScriptCall.h"
#include "lobby/startup/LobbyUiKit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// This path and kRoomScript start with a backslash and go to the script calls as they stand, while
// kSpeakerScript has none and is appended by OnShowSpeakerDlg to the folder it gets.
const char kMallScript[] = "\\NewLobby\\layout\\Mall\\luacode\\ShowMallDlg.lua";
const char kRoomScript[] = "\\NewLobby\\layout\\Room\\luacode\\Callback.lua";
const char kSpeakerScript[] = "NewLobby\\layout\\Speaker\\Speaker.xml.lua";  // below the XAR folder
// Used twice in OnShowPropDlg: as the prop id in the bag lookup and as the first argument of
// ShowFindPlayerDlg, so both change together.
constexpr int32_t kFindPlayerCard = 1004;

ScriptValue Number(int32_t value)
{
    return ScriptValue::Number(value);
}

// The status a find-player answer gives, as the player sees it.
const char* PlayerStatusText(int32_t status)
{
    // The status is compared as a whole number, not tested bit by bit: 8 gives 游戏, but 9 (8 and 1
    // together) falls to the default and gives 未知.
    switch (status) {
    case 1:
        return "空闲";
    case 2:
        return "等待";
    case 4:
        return "准备";
    case 8:
        return "游戏";
    case 0x80000:
        return "旁观";
    default:
        return "未知";
    }
}

}  // namespace

// Returns whether the message belongs to this group, not whether the handler succeeded: a handler
// that finds a null record and answers 0 still counts as handled. *result is written just before
// each true; for other messages it keeps the caller's value. A new script message needs a case
// here to reach its handler.
bool CMainDlg::OnScriptMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case LobbyMessage::kFindPlayer:
        *result = OnFindPlayer(wParam, lParam);
        return true;
    case LobbyMessage::kMallList:
        *result = OnAddPropInfo(wParam, lParam);
        return true;
    case LobbyMessage::kBagList:
        *result = OnMallBag(wParam, lParam);
        return true;
    case LobbyMessage::kShowSpeakerDialog:
        *result = OnShowSpeakerDlg(wParam, lParam);
        return true;
    case LobbyMessage::kStockList:
        *result = OnUpdatePropStock(wParam, lParam);
        return true;
    case LobbyMessage::kShowMallDialog:
        *result = OnShowMallDlg(wParam, lParam);
        return true;
    case LobbyMessage::kPropInfo:
        *result = OnSingleItemInfo(wParam, lParam);
        return true;
    case LobbyMessage::kBagProp:
        *result = OnUpdateSingleBagProp(wParam, lParam);
        return true;
    // Unlike the cases above, this one is not a LobbyMessage value. Its wParam is read by
    // OnShowPropDlg as a pointer to an int32_t array.
    case WM_XPBUTTON_DOWN:
        *result = OnShowPropDlg(wParam, lParam);
        return true;
    default:
        return false;
    }
}

// Builds the whole list afresh and hands it over as a single table argument, in the order
// SortedMallItems gives. With no items the script is still called, with an empty table.
LRESULT CMainDlg::OnAddPropInfo(WPARAM, LPARAM)
{
    ScriptValue items = ScriptValue::Table();
    for (const PropInfo& item : SortedMallItems())
        items.Append(MallItemTable(item));
    CallScriptFunction(kMallScript, "AddPropInfo", {items}, GetSafeHwnd());
    return 0;
}

LRESULT CMainDlg::OnMallBag(WPARAM, LPARAM)
{
    Log(LOG_INFO, "CMainDlg::OnMallBag(), 更新背包信息 begin");
    const std::vector<BagProp> items = SortedBagItems();
    Log(LOG_INFO, "CMainDlg::OnMallBag(), 更新背包信息 1");
    LogFormat(LOG_INFO, "CMainDlg::OnMallBag(), 更新背包信息 2 vectbagprop.size() = %d",
              static_cast<int>(items.size()));
    Log(LOG_INFO, "CMainDlg::OnMallBag(), 更新背包信息 3");
    Log(LOG_INFO, "CMainDlg::OnMallBag(), 更新背包信息 4");
    {
        // Drives CScriptCall by hand instead of using CallScriptFunction, with a log line between
        // the stages. The braces end the call object's life before the closing log line. Without a
        // chunk the update is skipped with no error box, and the handler still answers 0.
        CScriptCall call(kMallScript, "UpdateMyItemInfo");
        Log(LOG_INFO, "CMainDlg::OnMallBag(), 更新背包信息 5");
        if (call.HasChunk())
            CallUpdateMyItemInfo(call, items);
    }
    Log(LOG_INFO, "CMainDlg::OnMallBag(), 更新背包信息 end");
    return 0;
}

// The second half of OnMallBag, entered once the call has its chunk. The order is fixed: Prepare,
// then the one table argument, then Call. A failed Prepare shows the script's error and returns
// before any table is built.
void CMainDlg::CallUpdateMyItemInfo(CScriptCall& call, const std::vector<BagProp>& items)
{
    if (!call.Prepare()) {
        Log(LOG_ERROR, "CMainDlg::OnMallBag(), 更新背包信息错误！lRet != 0");
        ShowScriptCallError(GetSafeHwnd(), call.LastError());
        return;
    }
    Log(LOG_INFO, "CMainDlg::OnMallBag(), 更新背包信息 6");
    ScriptValue table = ScriptValue::Table();
    for (const BagProp& item : items) {
        LogFormat(LOG_INFO,
                  "CMainDlg::OnMallBag(), 背包道具信息 numberid=%d, areaid=%d, propid=%d, propareaid=%d, order=%d, "
                  "amount=%d, propseqid=%d, givetimes=%d, action=%d, deadline=%d",
                  item.numberid, item.areaid, item.propid, item.propareaid, item.order, item.amount, item.propseqid,
                  item.givetimes, item.action, item.deadline);
        Log(LOG_INFO, "CMainDlg::OnMallBag(), 压入index成功");
        // These names feed the log alone; the entry's real fields are set by BagItemTable, so a
        // field added there need not appear here for the script to get it.
        for (const char* field : {"propid", "propareaid", "action", "amount", "deadline"})
            LogFormat(LOG_INFO, "CMainDlg::OnMallBag(), 压入%s成功", field);
        table.Append(BagItemTable(item));
        Log(LOG_INFO, "CMainDlg::OnMallBag(), 压入单个背包道具完成");
    }
    // The table is moved into the call and must not be used after this line.
    call.Push(std::move(table));
    if (!call.Call()) {
        Log(LOG_ERROR, "CMainDlg::OnMallBag(), 更新背包信息错误！调用UpdateMyItemInfo时出错");
        ShowScriptCallError(GetSafeHwnd(), call.LastError());
    }
    Log(LOG_INFO, "CMainDlg::OnMallBag(), 更新背包信息成功!");
}

// Looks the item up by its own fields, itemid from wParam and propareaid from lParam, rather than
// by the map's key. Answers 0 when the script was called and 1 when no item matched.
LRESULT CMainDlg::OnSingleItemInfo(WPARAM wParam, LPARAM lParam)
{
    const auto itemid = static_cast<int32_t>(wParam);
    const auto propareaid = static_cast<int32_t>(lParam);
    for (const auto& entry : g_mallprop.Copy()) {
        const PropInfo& item = entry.second;
        if (item.itemid != itemid || item.propareaid != propareaid)
            continue;
        // A pair of zeros counts as no item even if such an entry is stored: the break leads to
        // the error log and the answer 1.
        if (item.itemid == 0 && item.propareaid == 0)
            break;
        Log(LOG_DEBUG, "CMainDlg::OnUpdateSingleItemInfo(), 更新商城单个信息 begin");
        CallScriptFunction(kMallScript, "UpdateSingleMallPropInfo", {MallItemTable(item)}, GetSafeHwnd());
        return 0;
    }
    LogFormat(LOG_ERROR, "CMainDlg::OnSingleItemInfo 更新单个道具， 找不到该道具 propid = %d, propareaid = %d", itemid,
              propareaid);
    return 1;
}

// The bag's counterpart of OnSingleItemInfo, matching on propid instead of itemid, with the same
// answers and the same refusal of a zero pair.
LRESULT CMainDlg::OnUpdateSingleBagProp(WPARAM wParam, LPARAM lParam)
{
    const auto propid = static_cast<int32_t>(wParam);
    const auto propareaid = static_cast<int32_t>(lParam);
    for (const auto& entry : g_mybag.Copy()) {
        const BagProp& item = entry.second;
        if (item.propid != propid || item.propareaid != propareaid)
            continue;
        if (item.propid == 0 && item.propareaid == 0)
            break;
        Log(LOG_DEBUG, "CMainDlg::OnUpdateSingleBagProp(), 更新背包单个信息 begin");
        CallScriptFunction(kMallScript, "UpdateSingleBagPropInfo", {BagItemTable(item)}, GetSafeHwnd());
        return 0;
    }
    LogFormat(LOG_ERROR, "CMainDlg::OnUpdateSingleBagProp 更新单个背包道具， 找不到该道具 propid = %d, propareaid = %d",
              propid, propareaid);
    return 1;
}

LRESULT CMainDlg::OnUpdatePropStock(WPARAM, LPARAM lParam)
{
    const auto* list = reinterpret_cast<const StockList*>(lParam);
    if (!list)
        return 0;
    Log(LOG_DEBUG, "CMainDlg::OnUpdatePropStock(), 更新库存信息 begin");
    // Keeps the loop inside entries whatever count the record carries: -1 becomes 0 and anything
    // above kCapacity becomes kCapacity. At 0 the script still gets an empty table.
    const int32_t count = std::clamp(list->count, 0, StockList::kCapacity);
    ScriptValue table = ScriptValue::Table();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t* entry = list->entries[i];  // propid, propareaid, stock, status
        ScriptValue item = ScriptValue::Table();
        // The script reads by name, so the order of the Set calls is free, but the indexes are
        // not: {7, 1, 30, 0} gives propid 7, propareaid 1, stock 30 and status 0.
        item.Set("propid", Number(entry[0]))
            .Set("propareaid", Number(entry[1]))
            .Set("status", Number(entry[3]))
            .Set("stock", Number(entry[2]));
        table.Append(item);
    }
    CallScriptFunction(kMallScript, "UpdatePropStock", {table}, GetSafeHwnd());
    return 0;
}

// Opens nothing itself: it sends request 28103 with the player's own areaid over the coin link.
// Without a coin client nothing is sent, and the answer is 1 all the same.
LRESULT CMainDlg::OnShowMallDlg(WPARAM, LPARAM)
{
    Log(LOG_INFO, "CMainDlg::OnShowMallDlg() MSGGETSHOP");
    if (m_coinClient)
        m_coinClient->Send28103(g_localPlayer.GetSelf().areaid, 0, 0);
    return 1;
}

// Answers 1 when the result was dealt with here and 0 when it was passed to ShowMallMessage. A
// PersonalInfo result with ext4 2 skips the first branch, failure handling included, and goes
// straight to the script.
LRESULT CMainDlg::OnMallResult(const ResultInfo& result)
{
    if (result.pid == CoinMsgId::PersonalInfo && result.ext4 != 2) {
        if (HandleLobbyFailure(result.pid, result.reason, result.ext1, result.ext2, result.ext3))
            return 1;
        // Other values of ext4, such as 0, leave this branch and end at ShowMallMessage too.
        if (result.ext4 == 1 || result.ext4 == 3) {
            SendResultMessage(MainDialog::MePage1, result.reason, result.ext1);
            if (result.ext4 == 3)
                ShowBox("游戏信息修改成功，扣除1个改名卡", 0x40);
            return 1;
        }
    } else if (result.pid == CoinMsgId::Lottery) {
        if (HandleLobbyFailure(result.pid, result.reason, result.ext1, result.ext2, result.ext3))
            return 1;
        // The array lives on this stack frame, which works because SendMessage returns after the
        // handler has run; a posted message would carry a dangling pointer. The receiver depends
        // on this order of the seven values, and extstr is not among them.
        int32_t values[7] = {result.pid,  result.reason, result.ext1, result.ext2,
                             result.ext3, result.ext4,   result.ext5};
        SendMessage(LobbyMessage::kLotteryResult, reinterpret_cast<WPARAM>(values), 0);
        return 1;
    }
    ShowMallMessage(result);
    return 0;
}

void CMainDlg::ShowMallMessage(const ResultInfo& result)
{
    // The open personal-centre page stops waiting: its button 2000 is enabled again.
    if (m_dlgMe && m_dlgMe->GetPage1().GetSafeHwnd() && m_dlgMe->GetPage1().IsWindowVisible())
        m_dlgMe->GetPage1().EndWaiting();
    // The script gets six arguments: ext4 and ext5 are left out, and the text comes last.
    CallScriptFunction(kMallScript, "ShowMessageDlg",
                       {Number(result.pid), Number(result.reason), Number(result.ext1), Number(result.ext2),
                        Number(result.ext3), ScriptValue::Text(FieldText(result.extstr, 121))},
                       GetSafeHwnd());
}

// Every path answers 0, so the caller cannot tell a shown result from a dropped one. When the
// position cannot be worked out, the script is not called.
LRESULT CMainDlg::OnFindPlayer(WPARAM, LPARAM lParam)
{
    const auto* record = reinterpret_cast<const FindPlayerRecord*>(lParam);
    if (!record)
        return 0;
    std::string position;
    if (!FindPlayerPosition(*record, &position))
        return 0;
    const char* status = PlayerStatusText(record->status);
    LogFormat(LOG_INFO,
              "CMainDlg::OnFindPlayer(), 查找玩家areaid=%d, number=%d, findnumberid=%d, matchid=%d, tableid=%d, "
              "seat=%d, status=%d",
              record->areaid, record->numberid, record->findnumberid, record->matchid, record->tableid, record->seat,
              record->status);
    LogFormat(LOG_INFO, "CMainDlg::OnFindPlayer(), 查找玩家所在位置:%s, 状态:%s", position.c_str(), status);
    CallScriptFunction(
        kRoomScript, "PlayerStatus",
        {Number(record->findnumberid), ScriptValue::Text(position), ScriptValue::Text(FieldText(status, 51))},
        GetSafeHwnd());
    return 0;
}

// Fills *position and returns true, or logs and returns false with *position untouched. A matchid
// of 0 is a valid answer, a player in no room, and needs no lookup.
bool CMainDlg::FindPlayerPosition(const FindPlayerRecord& record, std::string* position)
{
    if (record.matchid == 0) {
        *position = "不在任何房间";
        return true;
    }
    MatchItem* parent = FindParentItemDataByMatchId(record.matchid);
    // The room is looked up only when its parent was found; the log text below then tells which of
    // the two was missing.
    MatchItem* entry = parent ? FindItemDataByMatchId(record.matchid) : nullptr;
    if (!parent || !entry) {
        LogFormat(LOG_ERROR, "%s, areaid=%d, numberid=%d, matchid=%d",
                  parent ? "CMainDlg::OnFindPlayer(), 查找玩家所在房间失败"
                         : "CMainDlg::OnFindPlayer(), 查找玩家所在房间父节点失败",
                  record.areaid, record.numberid, record.matchid);
        return false;
    }
    // snprintf cuts names that are too long for the buffer and still ends the text with a null.
    char place[128];
    std::snprintf(place, sizeof place, "%s > %s", parent->info.name, entry->info.name);
    char text[512];
    // -1 marks a missing table or seat, and the table is tested first, so a seat without a table
    // is not shown. Seats count from 0 in the record and from 1 on screen, tables are printed as
    // they are: table 5, seat 0 ends in "第5桌 > 1号位".
    if (record.tableid == -1)
        std::snprintf(text, sizeof text, "%s", place);
    else if (record.seat == -1)
        std::snprintf(text, sizeof text, "%s > 第%d桌", place, record.tableid);
    else
        std::snprintf(text, sizeof text, "%s > 第%d桌 > %d号位", place, record.tableid, record.seat + 1);
    *position = text;
    return true;
}

// wParam must point to at least four int32_t values: the command at 0, gameid at 2 and matchid at
// 3; the one at 1 is not read here. Answers 1 when a script dialog was called for and 0 for a null
// record or another command.
LRESULT CMainDlg::OnShowPropDlg(WPARAM wParam, LPARAM)
{
    const auto* record = reinterpret_cast<const int32_t*>(wParam);
    if (!record)
        return 0;
    const int32_t command = record[0];
    const int32_t gameid = record[2];
    const int32_t matchid = record[3];
    // The script is given 1003 in place of the command, while the ranges further down pass their
    // command on unchanged.
    if (command == 119) {
        CallScriptFunction(kRoomScript, "ShowUsePropDlg", {Number(1003), Number(gameid), Number(matchid)},
                           GetSafeHwnd());
        return 1;
    }
    if (command == 120) {
        BagProp card;
        const int32_t areaid = g_localPlayer.GetSelf().areaid;
        // The key uses the player's own areaid. When the bag has no such card, propareaid is 0 and
        // the dialog is still called for.
        const int32_t propareaid = g_mybag.Get(MakePropKey(kFindPlayerCard, areaid), &card) ? card.propareaid : 0;
        CallScriptFunction(kRoomScript, "ShowFindPlayerDlg",
                           {Number(kFindPlayerCard), Number(propareaid), Number(gameid), Number(matchid)},
                           GetSafeHwnd());
        return 1;
    }
    // Both ranges include their ends: 1013 is passed on, 1014 falls through to the answer 0.
    if ((command >= 1010 && command <= 1013) || (command >= 1020 && command <= 1023)) {
        CallScriptFunction(kRoomScript, "ShowUsePropDlg", {Number(command), Number(gameid), Number(matchid)},
                           GetSafeHwnd());
        return 1;
    }
    return 0;
}

LRESULT CMainDlg::OnShowSpeakerDlg(WPARAM wParam, LPARAM lParam)
{
    const auto* request = reinterpret_cast<const int32_t*>(wParam);  // command, kind, gameid, matchid
    const auto* point = reinterpret_cast<const int32_t*>(lParam);  // x, y on the screen
    if (!request || !point)
        return 0;
    const int32_t kind = request[1];
    // Kinds other than 1 and 2 give prop 0, and the script is still called.
    const int32_t prop = kind == 1 ? 1001 : kind == 2 ? 1002 : 0;
    // No separator is added between the two parts, so the folder text has to end with its own.
    const std::string path = std::string(GetXarFolder()) + kSpeakerScript;
    // Goes through m_scriptCaller with plain integers instead of ScriptValue arguments. The script
    // receives the kind, x, y, the prop and the matchid, in that order; the gameid in request[2]
    // is not passed.
    m_scriptCaller.CallFunction("", path.c_str(), "ShowSpeakerDlg", kind, point[0], point[1], prop, request[3]);
    return 0;
}
