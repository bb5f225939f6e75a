// The game master's user console: commands on one player, and the queries about that player.
#include "DlgGM1.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/base/SystemUtil.h"
#include "foundation/util/LocalPlayer.h"
#include "platform/win/Button.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Static.h"
#include "lobby/core/LobbyMessages.h"

namespace {

// Turns clicks on one typed numberid into numbered commands and shows the answers that come back
// as window messages. OnButton sends the four queries to Query, which fills a pane and greys its
// button until an answer frees it, and the other commands to RunCommand, which checks the fields
// and, in most cases, asks before sending. WindowProc handles the record messages itself and
// passes the rest to CGmConsole; command results are worked out in OnAnswer. The player remembered
// by SetTargetPlayer is separate from the typed number: it serves to look up the room's record and
// to sort out late address answers.
constexpr int kPanes[] = {CDlgGM1::kPlayerPane, CDlgGM1::kLoginPane, CDlgGM1::kTransferPane, CDlgGM1::kRechargePane};
// Box and bit are paired here for both reading and setting: lobby and private chat together make
// 10 (8 + 2), all four boxes 15.
constexpr std::pair<int, int32_t> kUserChatFlags[] = {
    {CDlgGM1::kLobbyChat, 8}, {CDlgGM1::kGameChat, 4}, {CDlgGM1::kPrivateChat, 2}, {CDlgGM1::kPropChat, 1}};
constexpr std::pair<int, int32_t> kUserGameFlags[] = {{CDlgGM1::kNoGame, 2}, {CDlgGM1::kNoLookOn, 1}};
// These texts are also data: RunCommand turns the chosen one into a number with atoi and compares
// it with the last entry literally, so that wording must match in both places.
constexpr const char* kBanTimes[] = {"1", "3", "5", "7", "15", "30", "90", "180", "365", "永久"};
// The position in this array is what command 4 sends as its operand, so reordering or inserting
// entries changes which question the server is told.
constexpr const char* kQuestions[] = {"您父亲的名字？",    "您母亲的名字？",     "您身份证后6位数字是？",
                                      "您的学号/工号是？", "您最喜爱的歌曲是？", "您最喜爱的电影是？",
                                      "您最喜爱的书是？"};
// The buttons that send a command on the player typed in 1104.
constexpr int kCommandButtons[] = {
    CDlgGM1::kResetLogin,  CDlgGM1::kResetBank, CDlgGM1::kClearMac,    CDlgGM1::kResetQuestion, CDlgGM1::kRename,
    CDlgGM1::kChatRefresh, CDlgGM1::kChatApply, CDlgGM1::kGameRefresh, CDlgGM1::kGameApply,     CDlgGM1::kDissolve,
    CDlgGM1::kKick,        CDlgGM1::kBan,       CDlgGM1::kWarn,
};
// Sizes the text array in KickSelf: the first two entries are asked as questions, the third is the
// closing notice.
constexpr int32_t kSelfKickSteps = 3;
// The player's switches: read with 6 and 12, set with 7 and 13.
constexpr CGmConsole::Switches kUserSwitches{6, 7, 12, 13, kUserChatFlags, kUserGameFlags, "决定执行吗？"};

// Describes the window in memory instead of a resource. The four panes share one rectangle (7, 26,
// 370, 170) and the player pane alone starts with WS_VISIBLE; ShowPane later swaps them in place.
DialogTemplate UserConsoleTemplate()
{
    using C = CDlgGM1;
    constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
    constexpr DWORD kPane = ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER;
    constexpr DWORD kButton = C::kButtonStyle, kGroup = C::kGroupStyle;
    constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
    constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE;
    // Places are matched by position, not by id: a frame, four chat boxes and two buttons, then a
    // frame, two game boxes and two buttons. The server console's table keeps the same order.
    constexpr CGmConsole::SwitchPlaces kSwitches = {{
        {7, 236, 220, 48},
        {14, 248, 72, 10},
        {90, 248, 72, 10},
        {14, 266, 72, 10},
        {90, 266, 72, 10},
        {168, 246, 52, 15},
        {168, 264, 52, 15},
        {7, 288, 445, 48},
        {14, 301, 60, 10},
        {78, 301, 72, 10},
        {14, 316, 50, 15},
        {70, 316, 50, 15},
    }};
    return C::ConsoleTemplate("网管特权工具箱-用户", 459, 411,
                              {
                                  {"Static", 0, "操作用户：", kLabel, 7, 9, 40, 10},
                                  {"Edit", C::kTarget, "", kEdit, 48, 7, 80, 13},
                                  {"Static", 0, "IP地址：", kLabel, 140, 9, 34, 10},
                                  {"Static", C::kAddress, "", kLabel, 175, 9, 90, 10},
                                  {"Static", 0, "MAC地址：", kLabel, 270, 9, 38, 10},
                                  {"Static", C::kMachine, "", kLabel, 309, 9, 140, 10},
                                  {"Edit", C::kPlayerPane, "", kPane | WS_VISIBLE, 7, 26, 370, 170},
                                  {"Edit", C::kLoginPane, "", kPane, 7, 26, 370, 170},
                                  {"Edit", C::kTransferPane, "", kPane, 7, 26, 370, 170},
                                  {"Edit", C::kRechargePane, "", kPane, 7, 26, 370, 170},
                                  {"Button", C::kPlayerQuery, "个人资料", kButton, 384, 26, 68, 16},
                                  {"Button", C::kLoginQuery, "登录记录", kButton, 384, 46, 68, 16},
                                  {"Button", C::kTransferQuery, "转账记录", kButton, 384, 66, 68, 16},
                                  {"Button", C::kRechargeQuery, "充值记录", kButton, 384, 86, 68, 16},
                                  {"Button", 0, "昵称", kGroup, 7, 200, 220, 32},
                                  {"Edit", C::kNickname, "", kEdit, 14, 213, 150, 13},
                                  {"Button", C::kRename, "修改", kButton, 170, 212, 50, 15},
                                  {"Button", 0, "重置", kGroup, 232, 200, 220, 84},
                                  {"Button", C::kResetLogin, "重置登录密码", kButton, 238, 212, 68, 15},
                                  {"Button", C::kResetBank, "重置银行密码", kButton, 309, 212, 68, 15},
                                  {"Button", C::kClearMac, "清除MAC地址绑定", kButton, 380, 212, 68, 15},
                                  {"Static", 0, "密保问题", kLabel, 238, 236, 40, 10},
                                  {"ComboBox", C::kQuestion, "", kList, 280, 234, 120, 100},
                                  {"Static", 0, "密保答案：", kLabel, 238, 256, 40, 10},
                                  {"Edit", C::kAnswer, "", kEdit, 280, 254, 120, 13},
                                  {"Button", C::kResetQuestion, "重置密保", kButton, 404, 253, 44, 15},
                              },
                              kSwitches,
                              {
                                  {"Static", 0, "理由：", kLabel, 160, 303, 26, 10},
                                  {"Edit", C::kReason, "", kEdit, 186, 301, 150, 13},
                                  {"Button", C::kDissolve, "解散游戏", kButton, 342, 300, 50, 15},
                                  {"Button", C::kKick, "踢出房间", kButton, 396, 300, 50, 15},
                                  {"Button", 0, "封号", kGroup, 7, 340, 445, 32},
                                  {"Static", 0, "原因：", kLabel, 14, 354, 26, 10},
                                  {"Edit", C::kBanReason, "", kEdit, 40, 352, 200, 13},
                                  {"Static", 0, "时间：", kLabel, 250, 354, 26, 10},
                                  {"ComboBox", C::kBanTime, "", kList, 276, 352, 60, 120},
                                  {"Button", C::kBan, "执行", kButton, 396, 351, 50, 15},
                                  {"Button", 0, "警告", kGroup, 7, 374, 445, 32},
                                  {"Edit", C::kWarning, "", kEdit, 14, 388, 372, 13},
                                  {"Button", C::kWarn, "执行", kButton, 396, 387, 50, 15},
                              });
}

// The number is the first variable argument and the two strings follow, so a format that names
// them in another order has to use numbered arguments, as the dissolve question does. Strings a
// format does not use are ignored, and a text over 1023 bytes is cut.
std::string FormatTarget(const char* format, long value, const std::string& a = "", const std::string& b = "")
{
    char text[1024];
    std::snprintf(text, sizeof text, format, value, a.c_str(), b.c_str());
    return text;
}

}  // namespace

// The template has to be registered under IDD before the window is created from it. The lookup may
// be empty; TargetRecord then gives null.
CDlgGM1::CDlgGM1(CParvio* client, int32_t gameid, PlayerLookup lookup)
    : CGmConsole(IDD, client), m_gameid(gameid), m_lookup(std::move(lookup))
{
    RegisterDialogTemplate(IDD, UserConsoleTemplate());
}

// The window goes down here, while the subclassed panes and lists are still alive and virtual
// calls still reach this class. Left to the base destructor, it would outlive those members.
CDlgGM1::~CDlgGM1()
{
    DestroyWindow();
}

// Attaches the member controls to the template's windows, so the lists and panes can be used
// through them from here on. The ban time starts without a selection, which RunCommand refuses
// until one is picked.
BOOL CDlgGM1::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_questions.SubclassDlgItem(kQuestion, this);
    // The list style has no CBS_SORT, so an entry's list index equals its index in kQuestions.
    // RunCommand relies on that for both the question shown and the operand sent.
    for (const char* question : kQuestions)
        m_questions.AddString(question);
    m_questions.SetCurSel(0);
    m_banTime.SubclassDlgItem(kBanTime, this);
    for (const char* time : kBanTimes)
        m_banTime.AddString(time);
    // Pane i is bound to kPanes[i], which makes m_panes[0] the player pane that AppendToPane
    // writes to.
    for (size_t i = 0; i < std::size(kPanes); ++i)
        m_panes[i].SubclassDlgItem(kPanes[i], this);
    LimitEdits({kNickname, kAnswer, kReason, kBanReason, kWarning});
    return TRUE;
}

// Record messages end here with 0, after freeing the query button that Query had disabled. Command
// results go on to the base class unless they are an address for somebody other than the current
// target.
LRESULT CDlgGM1::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case LobbyMessage::kGmPlayerData:
        GetDlgItem(kPlayerQuery)->EnableWindow(TRUE);
        ShowPlayer(reinterpret_cast<const GmPlayerData*>(lParam)->player);
        return 0;
    case LobbyMessage::kGmList:
        GetDlgItem(kLoginQuery)->EnableWindow(TRUE);
        SetDlgItemText(kLoginPane, FormatGmLoginRecords(*reinterpret_cast<const GmRecordList*>(lParam)).c_str());
        return 0;
    case LobbyMessage::kGmMoneyRecords:
        OnMoneyRecords(*reinterpret_cast<const GmRecordList*>(lParam));
        return 0;
    case LobbyMessage::kGmCommandResult:
        // An address of the target chosen before must neither show nor use up the awaited code.
        if (lParam && IsOtherPlayersAddress(*reinterpret_cast<const GmCommandRecord*>(lParam)))
            return 0;
        break;
    default:
        break;
    }
    return CGmConsole::WindowProc(message, wParam, lParam);
}

// Clears what was shown or chosen for the previous player, so that it can't be applied to the new
// one by mistake. A null player leaves the earlier target in place.
void CDlgGM1::SetTargetPlayer(const RoomPlayer* player)
{
    if (!player)
        return;
    SetDlgItemText(kTarget, std::to_string(player->numberid).c_str());
    SetDlgItemText(kNickname, player->base.nickname);
    for (int id : {kLobbyChat, kGameChat, kPrivateChat, kPropChat, kNoGame, kNoLookOn})
        CheckDlgButton(id, BST_UNCHECKED);
    // With no selection GetCurSel returns CB_ERR, so a ban or a question reset is refused until
    // the game master chooses again for this player.
    m_banTime.SetCurSel(-1);
    m_questions.SetCurSel(-1);
    for (int id : {kAnswer, kBanReason, kWarning, kAddress, kMachine})
        SetDlgItemText(id, "");
    // Code 31 asks for the address, and 37 and 38 are the same extras the player query sends. Code
    // 32 isn't needed, because ShowPlayer prints the record already in hand.
    for (int32_t code : {31, 37, 38})
        SendCommand(player->numberid, 0, code, 0, 0, 0, "");
    ShowPlayer(*player);
    // The two ids are kept rather than the pointer, since the room's record can go when the player
    // leaves; TargetRecord looks it up afresh.
    m_targetNumberid = player->numberid;
    m_targetAreaid = player->areaid;
    m_hasTarget = true;
}

// Brings the player pane forward and empties it before writing, so answers that come later are
// added below this record.
void CDlgGM1::ShowPlayer(const RoomPlayer& player)
{
    ShowPane(kPlayerPane);
    SetDlgItemText(kPlayerPane, "");
    AppendToPane(FormatGmPlayer(player));
}

// Adds to the player pane without bringing it forward: if another pane is showing, the text
// gathers behind it.
void CDlgGM1::ShowIdentity(const IdentityInfo& record)
{
    AppendToPane(FormatGmIdentity(record));
}

// The line end added here gives AppendToPane a place to cut when it trims. The text must not be
// null.
void CDlgGM1::AppendOutput(const char* text)
{
    AppendToPane(std::string(text) + "\n");
}

// Answers may come without end while the console shows: the pane is bounded. A line that would
// take it over kMaxPaneBytes makes it keep only its newest whole lines, at most kKeptPaneBytes: it
// is rewritten once in a while, not at every line, and the work of one more line stays bounded.
void CDlgGM1::AppendToPane(const std::string& text)
{
    CEdit& pane = m_panes[0];
    // The lower bound of 0 keeps a negative length from turning into a huge size_t.
    const size_t shown = static_cast<size_t>(std::max(0, pane.GetWindowTextLength()));
    if (shown + text.size() > kMaxPaneBytes) {
        const std::string all = ItemText(kPlayerPane) + text;
        size_t from = 0;  // the first line that starts within the last kKeptPaneBytes
        if (all.size() > kKeptPaneBytes) {
            // The extra 1 lets a line that starts exactly at the limit count as whole. With 66,000
            // bytes and 49,152 to keep, the search starts at 16,847; a line end there keeps the
            // text from 16,848 on. Without a line end in that stretch the pane becomes empty.
            const size_t newline = all.find('\n', all.size() - kKeptPaneBytes - 1);
            from = newline == std::string::npos ? all.size() : newline + 1;
        }
        SetDlgItemText(kPlayerPane, all.c_str() + from);
        const int end = static_cast<int>(all.size() - from);
        pane.SetSel(end, end);
        return;
    }
    // An empty selection at the end makes ReplaceSel insert there; otherwise it would overwrite
    // whatever the user has marked in the pane.
    pane.SetSel(static_cast<int>(shown), static_cast<int>(shown));
    pane.ReplaceSel(text.c_str());
}

// The panes overlap, so showing one means hiding the other three. Their texts stay and reappear
// when the pane is shown again.
void CDlgGM1::ShowPane(int pane)
{
    for (int id : kPanes)
        GetDlgItem(id)->ShowWindow(id == pane ? SW_SHOW : SW_HIDE);
}

// Zero doubles as the failure value, so callers stop on it without showing a second message.
int32_t CDlgGM1::ReadTarget()
{
    const int32_t numberid = StrToLong32(ItemText(kTarget).c_str());
    if (numberid == 0)
        ShowError("输入正确的numberid");
    return numberid;
}

// 31 and 36 answer the choice of a target and carry its numberid as sent.
bool CDlgGM1::IsOtherPlayersAddress(const GmCommandRecord& answer) const
{
    const int32_t code = answer.code;
    return (code == 31 || code == 36) && (!m_hasTarget || answer.numberid != m_targetNumberid);
}

// Follows the chosen target and not the number typed in 1104, so a caller that mixes the two has
// to compare them. The result is null without a target, without a lookup, or when the lookup finds
// no record.
const RoomPlayer* CDlgGM1::TargetRecord() const
{
    return m_hasTarget && m_lookup ? m_lookup(m_targetNumberid, m_targetAreaid) : nullptr;
}

// Queries are taken out first because they read the target themselves, after switching the pane;
// commands read it once here and stop when it is 0.
void CDlgGM1::OnButton(int id)
{
    switch (id) {
    case kPlayerQuery:
        Query(id, kPlayerPane);
        return;
    case kLoginQuery:
        Query(id, kLoginPane);
        return;
    case kTransferQuery:
        Query(id, kTransferPane);
        return;
    case kRechargeQuery:
        Query(id, kRechargePane);
        return;
    default:
        break;
    }
    // The switch boxes click too: ticking one is no command and needs no target.
    if (std::find(std::begin(kCommandButtons), std::end(kCommandButtons), id) == std::end(kCommandButtons))
        return;
    if (const int32_t numberid = ReadTarget())
        RunCommand(id, numberid);
}

// The pane switches first; without a valid target the pane and the button stay as they are.
void CDlgGM1::Query(int button, int pane)
{
    ShowPane(pane);
    SetDlgItemText(pane, "正在查询....");
    const int32_t numberid = ReadTarget();
    if (numberid == 0)
        return;
    // The player query needs three codes: 32, the one that carries the game id, and the extras 37
    // and 38. The default branch is the recharge query, the last of the four ids OnButton passes.
    switch (button) {
    case kPlayerQuery:
        SendCommand(numberid, 0, 32, m_gameid, 0, 0, "");
        SendCommand(numberid, 0, 37, 0, 0, 0, "");
        SendCommand(numberid, 0, 38, 0, 0, 0, "");
        break;
    case kLoginQuery:
        SendCommand(numberid, 0, 33, 0, 0, 0, "");
        break;
    case kTransferQuery:
        SendCommand(numberid, 0, 34, 0, 0, 0, "");
        break;
    default:
        SendCommand(numberid, 0, 35, 0, 0, 0, "");
        break;
    }
    // Disabled until the answer, so the same query can't be sent twice meanwhile. WindowProc or
    // OnMoneyRecords frees it on success, OnAnswer on a refusal.
    GetDlgItem(button)->EnableWindow(FALSE);
}

// Each case reads its fields, refuses incomplete ones and then sends its code. Ban and warning go
// out without a question; the own numberid is treated specially for kick and ban.
void CDlgGM1::RunCommand(int id, int32_t numberid)
{
    const bool self = numberid == g_localPlayer.GetSelf().numberid;
    switch (id) {
    case kResetLogin: {
        const RoomPlayer* target = TargetRecord();
        // The remembered area id counts only if it belongs to the typed player: with 1001 chosen
        // and 2002 typed, 0 is sent.
        const int32_t areaid = target && target->numberid == numberid ? target->areaid : 0;
        if (Confirm(FormatTarget("您决定将数字id = %ld的玩家登录密码重置为580247吗？", numberid)))
            SendCommand(numberid, areaid, 1, 0, 0, 0, "");
        return;
    }
    case kResetBank:
        if (Confirm(FormatTarget("您决定将数字id = %ld的玩家银行密码重置为580247吗？", numberid)))
            SendCommand(numberid, 0, 2, 0, 0, 0, "");
        return;
    case kClearMac:
        if (Confirm(FormatTarget("您决定将数字id = %ld的玩家mac地址绑定清除吗", numberid)))
            SendCommand(numberid, 0, 3, 0, 0, 0, "");
        return;
    case kResetQuestion: {
        const int question = m_questions.GetCurSel();
        const std::string answer = ItemText(kAnswer);
        // The CB_ERR test must come before kQuestions is indexed with the selection, as CB_ERR is
        // negative.
        if (question == CB_ERR || answer.empty()) {
            ShowError("请选择正确的密保问题及填写相应的答案");
            return;
        }
        if (Confirm(FormatTarget("您决定将数字id = %ld的玩家密保问题重置为\n%s\n%s\n", numberid, kQuestions[question],
                                 answer)))
            SendCommand(numberid, 0, 4, question, 0, 0, answer);
        return;
    }
    case kRename: {
        const std::string nickname = ItemText(kNickname);
        if (nickname.empty()) {
            ShowError("请填写正确的昵称");
            return;
        }
        if (Confirm(FormatTarget("您决定将数字id = %ld的玩家昵称改为\n%s吗？", numberid, nickname)))
            SendCommand(numberid, 0, 5, 0, 0, 0, nickname);
        return;
    }
    case kDissolve: {
        const RoomPlayer* target = TargetRecord();
        const std::string reason = ItemText(kReason);
        // The null test comes first because the next branch reads the record. A tableid of -1
        // means the player sits at no table, so there is nothing to dissolve.
        if (!target)
            ShowError("没有可操作的目标用户");
        else if (target->game.tableid == -1)
            ShowError("玩家目前不在座位上，无法解散");
        else if (reason.empty())
            ShowError("请输入解散理由");
        else {
            // The record may go while the question is open (the player leaves the room): the
            // table named in the question is the one dissolved.
            const int32_t tableid = target->game.tableid;
            if (Confirm(FormatTarget("您决定以“%2$s”理由解散第%1$ld桌游戏吗？", tableid, reason)))
                SendCommand(numberid, 0, 10, tableid, 0, 0, reason);
        }
        return;
    }
    case kKick: {
        if (self) {
            KickSelf();
            return;
        }
        const std::string reason = ItemText(kReason);
        if (reason.empty())
            ShowError("请输入踢人理由");
        else if (Confirm(FormatTarget("您决定将数字id = %ld的玩家踢出这个房间吗？", numberid)))
            SendCommand(numberid, 0, 11, 0, 0, 0, reason);
        return;
    }
    case kBan: {
        if (self) {
            AfxMessageBox("不允许自己封自己？ 太变态了", MB_OKCANCEL);
            return;
        }
        const int chosen = m_banTime.GetCurSel();
        const std::string reason = ItemText(kBanReason);
        if (chosen == CB_ERR || reason.empty()) {
            ShowError("请选择正确的封号时间和原因");
            return;
        }
        std::string time;
        m_banTime.GetLBText(chosen, time);
        const bool permanent = time == "永久";
        // A limited ban sends kind 1 and the number, a permanent one kind 2 and 0: "30" gives 1
        // and 30.
        SendCommand(numberid, 0, 21, permanent ? 2 : 1, permanent ? 0 : std::atoi(time.c_str()), 0, reason);
        return;
    }
    case kWarn: {
        const std::string warning = ItemText(kWarning);
        if (warning.empty())
            ShowError("请正确填写警告玩家的内容");
        else
            SendCommand(numberid, 0, 20, 0, 0, 0, warning);
        return;
    }
    default:
        // Four command buttons are left for this branch: refresh and apply for chat and for game.
        // RunSwitch supplies the code and flag word, and the callback adds the typed numberid.
        RunSwitch(id, kUserSwitches,
                  [&](int32_t code, int32_t flags) { SendCommand(numberid, 0, code, flags, 0, 0, ""); });
        return;
    }
}

// A kick of oneself sends nothing: two questions, then the answer; Cancel ends it.
void CDlgGM1::KickSelf()
{
    static const char* const kSteps[kSelfKickSteps] = {
        "大哥，您是闹哪样啊，自己踢自己出房间？心里太阴暗了吧？ 真的要踢吗？",
        "您想好了啊，踢了就进不来了，您还是要踢吗？",
        "好吧，事到如今，只好告诉你，我没有做自己踢自己的功能",
    };
    for (int step = 0; step < kSelfKickSteps - 1; ++step)
        if (AfxMessageBox(kSteps[step], MB_OKCANCEL) != IDOK)
            return;
    AfxMessageBox(kSteps[kSelfKickSteps - 1], MB_OK);
}

// Tries the answer in a fixed order: failure, plain success box, switch state, then the address
// texts. Each stage that recognises the answer ends the method.
void CDlgGM1::OnAnswer(const GmCommandRecord& answer)
{
    const int32_t code = answer.code;
    if (ShowFailure(answer)) {
        // A refused query frees its button again (32 is the player-data query's).
        const int button = code == 32 ? kPlayerQuery
            : code == 33              ? kLoginQuery
            : code == 34              ? kTransferQuery
            : code == 35              ? kRechargeQuery
                                      : 0;
        if (button)
            GetDlgItem(button)->EnableWindow(TRUE);
        return;
    }
    // The set codes 7 and 13 are listed here and so end in a message box, while the read codes 6
    // and 12 pass on to ShowSwitches.
    static const std::pair<int32_t, const char*> kSuccess[] = {
        {1, "重置用户登录密码成功。"},  {2, "重置银行密码成功。"},    {3, "mac地址绑定清除成功。"},
        {4, "重置密保问题成功。"},      {5, "修改用户昵称成功。"},    {7, "修改玩家聊天状态成功。"},
        {10, "解散游戏桌成功。"},       {11, "成功将玩家踢出房间。"}, {13, "修改玩家游戏状态成功。"},
        {20, "发送玩家警告消息成功。"}, {21, "封号成功。"},
    };
    for (const auto& [known, text] : kSuccess) {
        if (known == code) {
            PostBox(text);
            return;
        }
    }
    if (ShowSwitches(answer, kUserSwitches))
        return;
    // The length is bounded by the array, because a text that fills it has no terminating zero.
    const std::string text(answer.text, strnlen(answer.text, sizeof answer.text));
    switch (code) {
    case 31:
        SetDlgItemText(kAddress, text.c_str());
        // Code 36 is not requested anywhere in this class: it follows the answer to 31, so it has
        // to be announced as awaited at this point.
        Expect(36);
        break;
    case 36:
        SetDlgItemText(kMachine, text.c_str());
        break;
    default:
        break;
    }
}

// The list's value repeats the query code, 34 for transfers and 35 for recharges, and picks both
// button and pane. Other values change nothing. The pane isn't brought forward, as Query did that
// on the click.
void CDlgGM1::OnMoneyRecords(const GmRecordList& list)
{
    if (list.value != 34 && list.value != 35)
        return;
    const bool transfers = list.value == 34;
    GetDlgItem(transfers ? kTransferQuery : kRechargeQuery)->EnableWindow(TRUE);
    SetDlgItemText(transfers ? kTransferPane : kRechargePane, FormatGmMoneyRecords(list).c_str());
}
