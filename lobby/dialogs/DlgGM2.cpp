// The game master's server console: players of the room behind one address, server-wide switches, announcements.
#include "DlgGM2.h"

#include "foundation/util/LocalPlayer.h"
#include "platform/win/Button.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Edit.h"
#include "lobby/core/LobbyMessages.h"

namespace {

// The server-wide flag words count from the first box up, the reverse of the user console's.
constexpr std::pair<int, int32_t> kServerChatFlags[] = {
    {CDlgGM2::kLobbyChat, 1}, {CDlgGM2::kGameChat, 2}, {CDlgGM2::kPrivateChat, 4}, {CDlgGM2::kPropChat, 8}};
// Both boxes ticked make 3 (1 + 2); no-game alone is 1 here but 2 in the user console, so the two
// tables can't be shared.
constexpr std::pair<int, int32_t> kServerGameFlags[] = {{CDlgGM2::kNoGame, 1}, {CDlgGM2::kNoLookOn, 2}};
// The server's switches: read with 52 and 54, set with 53 and 55.
constexpr CGmConsole::Switches kServerSwitches{
    52, 53, 54, 55, kServerChatFlags, kServerGameFlags, "您的操作，将影响全服所有的用户，您确定执行吗？"};

// Lays out the window in memory for registration under IDD. The twelve switch places follow the
// same order as in the user console, since they are matched by position.
DialogTemplate ServerConsoleTemplate()
{
    using C = CDlgGM2;
    constexpr DWORD kButton = C::kButtonStyle, kGroup = C::kGroupStyle;
    constexpr DWORD kNotice = ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
    constexpr CGmConsole::SwitchPlaces kSwitches = {{
        {7, 132, 215, 50},
        {14, 145, 72, 10},
        {88, 145, 72, 10},
        {14, 163, 72, 10},
        {88, 163, 72, 10},
        {164, 142, 50, 15},
        {164, 161, 50, 15},
        {228, 132, 210, 50},
        {236, 145, 72, 10},
        {236, 163, 72, 10},
        {380, 142, 50, 15},
        {380, 161, 50, 15},
    }};
    return C::ConsoleTemplate(
        "网管特权工具箱-服务器", 446, 292,
        {
            {"Edit", C::kPane, "", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_VISIBLE, 7,
             7, 360, 120},
            {"Button", C::kSameIp, "相同IP玩家", kButton, 372, 7, 66, 16},
        },
        kSwitches,
        {
            {"Button", 0, "房间公告", kGroup, 7, 186, 431, 50},
            {"Edit", C::kRoomNotice, "", kNotice, 14, 198, 358, 32},
            {"Button", C::kRoomPublish, "执行", kButton, 380, 206, 50, 15},
            {"Button", 0, "全世界公告", kGroup, 7, 238, 431, 50},
            {"Edit", C::kWorldNotice, "", kNotice, 14, 250, 358, 32},
            {"Button", C::kWorldPublish, "执行", kButton, 380, 258, 50, 15},
        });
}

}  // namespace

// Registers the template before the window can be created from it.
CDlgGM2::CDlgGM2(CParvio* client) : CGmConsole(IDD, client)
{
    RegisterDialogTemplate(IDD, ServerConsoleTemplate());
}

// Destroys the window while this class's overrides are still in force; in the base destructor,
// messages would no longer reach them.
CDlgGM2::~CDlgGM2()
{
    DestroyWindow();
}

BOOL CDlgGM2::OnInitDialog()
{
    CDialog::OnInitDialog();
    LimitEdits({kRoomNotice, kWorldNotice});
    return TRUE;
}

// kGmList carries other data here than in the user console: wParam is the room's player map and
// lParam the online list. Both are needed to match players by address, so if either is null the
// pane keeps its waiting text.
LRESULT CDlgGM2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case LobbyMessage::kGmList: {
        const auto* players = reinterpret_cast<const std::map<uint64_t, RoomPlayer>*>(wParam);
        const auto* list = reinterpret_cast<const GmOnlineList*>(lParam);
        if (players && list)
            SetDlgItemText(kPane, FormatSameIpList(BuildSameIpList(*players, *list)).c_str());
        return 0;
    }
    default:
        break;
    }
    return CGmConsole::WindowProc(message, wParam, lParam);
}

// Reads the own record anew for each command, so the numberid and area id are the current ones.
void CDlgGM2::Send(int32_t code, int32_t operand1, const std::string& text)
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    SendCommand(self.numberid, self.areaid, code, operand1, 0, 0, text);
}

// The address query goes out at once, while both announcements ask first. The notice boxes keep
// their text after sending; OnAnswer empties them once the server has accepted.
void CDlgGM2::OnButton(int id)
{
    switch (id) {
    case kSameIp:
        Send(51, 0);
        SetDlgItemText(kPane, "正在查询，请稍候.....");
        return;
    case kRoomPublish:
        if (Confirm("您的公告，整个房间的人都能看到，您确定执行吗？"))
            Send(56, 0, ItemText(kRoomNotice));
        return;
    case kWorldPublish:
        if (Confirm("您的公告，全服的人都能看到，您确定执行吗？"))
            Send(57, 0, ItemText(kWorldNotice));
        return;
    default:
        RunSwitch(id, kServerSwitches, [&](int32_t code, int32_t flags) { Send(code, flags); });
        return;
    }
}

void CDlgGM2::OnAnswer(const GmCommandRecord& answer)
{
    // A refused announcement ends here, which leaves its text in the box for another try. The read
    // codes 52 and 54 are answered by ShowSwitches, so the cases below deal with changes and
    // announcements.
    if (ShowFailure(answer) || ShowSwitches(answer, kServerSwitches))
        return;
    switch (answer.code) {
    case 53:
    case 55:
        PostBox("执行成功");
        break;
    case 56:
        SetDlgItemText(kRoomNotice, "");
        break;
    case 57:
        SetDlgItemText(kWorldNotice, "");
        break;
    default:
        break;
    }
}
