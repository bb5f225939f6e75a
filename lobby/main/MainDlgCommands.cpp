// The main window's commands: its buttons, the answers to its questions and its small services.
#include "MainDlg.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "LocalListenPort.h"
#include "controls/MessageDlg.h"
#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/config/IniReader.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/LocalPlayer.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/ReplacingFile.h"
#include "lobby/clients/CoinServer.h"
#include "lobby/clients/LobbyClient.h"
#include "lobby/clients/MatchClient.h"
#include "lobby/clients/Parvio.h"
#include "lobby/clients/ShellClient.h"
#include "lobby/process/GameClientStart.h"
#include "lobby/rooms/MatchItem.h"
#include "lobby/rooms/page/DlgPublicRoom.h"
#include "lobby/rooms/page/DlgRoomPage.h"
#include "lobby/rooms/page/PlayerInfoDlg.h"
#include "common/script/LuaListener.h"
#include "lobby/startup/LobbyGlobals.h"
#include "platform/browser/WebAddress.h"

namespace {

constexpr int kMeDialog = 142;
constexpr int kBankRequest = 2;

// The web-page commands: the address key and the caption key.
struct WebCommand {
    int id;
    const char* pathKey;
    const char* titleKey;
};
// A row gives OnButtonClick what it needs to open a page, but the switch there must also carry a
// case label for the id. A row without the label is never looked up, and a label without a row
// opens nothing.
constexpr WebCommand kWebCommands[] = {
    {CMainDlg::kHelpCommand, "config.hall.help", "config.hall.helptitle"},
    {CMainDlg::kCustomCareCommand, "config.hall.customcare", "config.hall.customcaretitle"},
    {CMainDlg::kCoinInCommand, "config.hall.coinin", "config.hall.coinintitle"},
};

}  // namespace

// Not reached from the bars alone: OnMessageResult calls it for the charge page, and
// OnWindowSideMessage calls it for a system close and for the web command message. The id may
// therefore come from outside, and one without a case is ignored.
void CMainDlg::OnButtonClick(int id)
{
    switch (id) {
    case kCloseButton:
        // Neither branch ends the lobby itself. The question carries m_messageSink and
        // kOutdatedBoxValue, and the quitting is done under that value in OnMessageResult. The
        // refusal asks nothing, so a running game keeps its lobby.
        if (IsAnyGameRunning())
            ShowBox("您现在正在游戏中，请等待游戏结束，游戏客户端关闭后再尝试退出大厅", 64);
        else
            ShowBox("您决定退出大厅吗？", 33, &m_messageSink, kOutdatedBoxValue);
        break;
    case kMaximiseButton:
    case kRestoreButton:
        ToggleMaximized();
        UpdateMaxRestoreButtons();
        break;
    case kMinimiseButton:
        ShowWindow(SW_SHOWMINIMIZED);
        break;
    case kOptionButton:
        // The player card's lock state wins when there is a card; m_machineLock serves until then.
        ShowOptionDialog(m_playerCard ? m_playerCard->GetMachineLock() : m_machineLock);
        break;
    case kSiteCommand:
        OpenWebAddress(CGlobalConfig::GetString("config.mainsite"));
        break;
    case kHelpCommand:
    case kCustomCareCommand:
    case kCoinInCommand:
        // The ids in the table differ, so at most one row matches and one dialog opens. For
        // kHelpCommand the caption comes from config.hall.helptitle, and the link from
        // config.mainsite with config.hall.help.
        for (const WebCommand& command : kWebCommands)
            if (command.id == id)
                ShowWebDialog(CGlobalConfig::GetString(command.titleKey),
                              CGlobalConfig::GetLink("config.mainsite", command.pathKey));
        break;
    case kMeButton:
        ShowServiceDialog(kMeDialog, 0);
        break;
    case kChargeButton:
        OpenWebAddress(CGlobalConfig::GetString("config.pay.mainsite"));
        break;
    case kMallButton: {
        // The folder is joined to the rest without a separator, so GetModuleFolder has to return
        // it with one at the end.
        const std::string script = GetModuleFolder(nullptr) + "XAR/NewLobby/layout/Mall/luacode/ShowMallDlg.lua";
        m_scriptCaller.CallFunction("", script.c_str(), "ShowMallDlg");
        Log(LOG_INFO, "CMainDlg::OnButtonClick() MSGGETSHOP");
        // Without a coin client the script's window still opens, but no request goes out. This is
        // the same request that SendCoinRequests makes when the link comes up, so each click asks
        // again.
        if (m_coinClient)
            m_coinClient->Send28103(g_localPlayer.GetSelf().areaid, 0, 0);
        break;
    }
    case kBankButton: {
        const RoomPlayer self = g_localPlayer.GetSelf();
        // The zeroes matter: the digest copied below may be shorter than its field, and the
        // remaining bytes must not be stack leftovers.
        LobbyRequest25040 request = {};
        request.areaid = self.areaid;
        request.numberid = self.numberid;
        // The copy stops at the first zero byte or after 32 bytes, whichever comes first. A
        // 20-character digest copies 20 bytes and leaves zeroes behind it; a full 32-character one
        // is copied without a terminator.
        std::memcpy(request.pwddigest, self.pwddigest, strnlen(self.pwddigest, 32));
        request.type = kBankRequest;
        request.value = 0;
        if (m_lobbyClient)
            m_lobbyClient->SendLobbyRequest(&request, 0, 0);
        // The bank is shown whether or not the request could be sent, and without waiting for an
        // answer to it.
        OnShowBank(0, 0);
        break;
    }
    default:
        break;
    }
}

// userValue is the tag that was handed to ShowBox along with m_messageSink, and it tells which
// question was answered. Result 1 is taken as consent. A new question needs its own tag and a case
// here, or its answer is dropped.
void CMainDlg::OnMessageResult(int result, int userValue)
{
    switch (userValue) {
    case kTipsBoxValue:
        // The order of the conditions counts: the connection is tried only after consent and with
        // an entry waiting, and the room page is created only if ConnectGameServer succeeded. The
        // entry travels to OnCreateRoomPage as a pointer inside the LPARAM.
        if (result == 1 && m_pendingEntry &&
            ConnectGameServer(m_pendingEntry->info.serverAddress, m_pendingEntry->info.serverPort, kLinkRelayed,
                              m_pendingEntry))
            OnCreateRoomPage(0, reinterpret_cast<LPARAM>(m_pendingEntry));
        break;
    case kOutdatedBoxValue:  // the close button's question, and the lobby server's failures
        if (result == 1) {
            CIniReader ini(ExistingPath("config/WindowSize.ini"));
            ini.ReadFile();
            // On success the lobby quits and the break skips the box. On failure errno is read
            // straight afterwards, because another call placed in between could overwrite it.
            // Quitting then waits for kWindowSizeBoxValue, where every answer quits.
            if (ini.WriteValue("windowsize", "maxsize", IsMaximized() ? "1" : "0")) {
                Quit();
                break;
            }
            // The player hears of it before the lobby ends, which it does once the box is answered.
            const std::string text = "窗口大小未能保存（" + SaveFailureReason(errno) +
                "），下次启动大厅时仍按原来的大小显示。";
            ShowBox(text.c_str(), 0x40, &m_messageSink, kWindowSizeBoxValue);
        }
        break;
    case kWindowSizeBoxValue:
        Quit();
        break;
    case kInviteBoxValue:  // the invitation: matchid first, table fifth
        // The room is looked up when the answer arrives, not when the invitation did. If it is no
        // longer found, the answer has no effect.
        if (result == 1 && m_roomPage)
            if (CDlgPublicRoom* room = m_roomPage->FindPublicRoom(m_waitingInvitation[0]))
                room->SitAtTable(m_waitingInvitation[4]);
        break;
    case kLeaveBoxValue:
        if (result == 1 || result == 2)
            LeaveTargetRoom();
        break;
    case kChargeBoxValue:
        // Result 1 opens the charge page and then leaves the room, result 2 only leaves it, and
        // other results do neither.
        if (result == 1)
            OnButtonClick(kChargeButton);
        if (result == 1 || result == 2)
            LeaveTargetRoom();
        break;
    case kRetryUpdateBoxValue:  // as a double click on the entry whose game it was: the update again
        // The match id was kept rather than a pointer, so an entry that has left the list
        // meanwhile gives null here and nothing is started.
        if (result == 1)
            if (MatchItem* entry = FindItemDataByMatchId(m_updatingMatchId))
                OnScriptAction(nullptr, entry, true);
        break;
    default:
        break;
    }
}

LRESULT CMainDlg::OnDownloadCallback(WPARAM wParam, LPARAM)
{
    CLuaListener::GetInstance()->FireNumber("DownLoadCallBack", static_cast<int32_t>(wParam));
    return 0;
}

LRESULT CMainDlg::OnLotteryResult(WPARAM wParam, LPARAM)
{
    // wParam holds the address of at least seven 32-bit numbers, which must stay valid until this
    // call returns. They are read here and not freed.
    const auto* values = reinterpret_cast<const int32_t*>(wParam);
    if (!values)
        return 0;
    m_scriptCaller.CallFunction("", LotteryCallbackScript().c_str(), "OnResult", values[0], values[1], values[2],
                                values[3], values[4], values[5], values[6]);
    return 0;
}

// The module answers one word at a time. A word that is empty or not in the text (or a text of
// masks only) would be answered forever: the masking ends then, and after at most one round per
// byte of the text.
bool CMainDlg::MaskSensitiveWords(char* text)
{
    // False means that the text was not examined at all. True means that the masking ran, not that
    // a word was found.
    const SensitiveWordCheck check = GetSensitiveWordCheck();
    if (!check || !text)
        return false;
    std::string masked = text;
    for (size_t round = 0; round <= masked.size(); ++round) {
        const char* word = check(masked.c_str());
        if (!word || !*word)
            break;
        const size_t at = GbkFindText(masked, word);
        if (at == std::string::npos)
            break;
        // Each byte of the word becomes one asterisk, so the length never changes: "xaby" with the
        // word "ab" becomes "x**y". The round limit above and the copy back below both depend on
        // this.
        masked.replace(at, std::strlen(word), std::strlen(word), '*');
    }
    // No terminator is copied. The caller's own one is still in the right place, since the masked
    // text is exactly as long as the original.
    std::memcpy(text, masked.data(), masked.size());
    return true;
}

// The notice has two routes. An open public room gets it through its shell and then has its game
// process stopped; otherwise it goes to the match's own link, if there is one. An open room
// without a shell still stops its process, and the second route is not tried.
void CMainDlg::SendStandUpNotice(int32_t matchid, int32_t code)
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    const FourIntRecord notice{matchid, self.game.tableid, self.game.seat, code};
    if (CDlgPublicRoom* room = m_roomPage ? m_roomPage->FindPublicRoom(matchid) : nullptr) {
        if (room->m_shell)
            room->m_shell->SendProtocol<ShellMsgId::StandUp>(notice);
        room->m_processManager.StopProcess(false);
        return;
    }
    if (!m_matchClient)
        return;
    auto& links = m_matchClient->MatchLinks();
    // find is used because operator[] would insert an empty link for an unknown match, and
    // StartClientForMatch takes the mere presence of a key as a sign that a client was already
    // started.
    auto link = links.find(matchid);
    if (link != links.end() && link->second)
        link->second->SendProtocol<ShellMsgId::StandUp>(notice);
}

// The section name comes from registration input or a server: the INI writer refuses one that
// would break the file's lines.
void CMainDlg::SaveUserLogo(const char* section, int32_t logo)
{
    const std::string path = MakeModulePath("config/userlogo.ini");
    // The folder is made first, since a file cannot be written into a folder that does not exist.
    CreateFolderPath(GetFolderOfPath(path));
    CIniReader ini(NativePath(path));
    ini.ReadFile();
    if (!ini.WriteValue(section ? section : "", "logoid", std::to_string(logo)))
        LogFormat(LOG_ERROR, "CMainDlg::SaveUserLogo failed, section = %s", section ? section : "");
}

void CMainDlg::StartClientForMatch(MatchItem* entry)
{
    if (!m_matchClient || !entry)
        return;
    const int32_t matchid = entry->info.matchid;
    // A match counts as started when it has a link or a mark in MatchBytes. The mark covers the
    // time before the client has linked up.
    if (m_matchClient->MatchLinks().count(matchid) || m_matchClient->MatchBytes().count(matchid))
        return;
    Log(LOG_DEBUG, "没有启动过客户端，启动客户端");
    StartGameClientProgram(FormatShellArgs(matchid, LocalListenPort, entry->info.shellmode, entry->info.shortname));
    // Without this mark a second call could start another client for the same match. After a call
    // for match 7 the key 7 is present, and the next call returns at the check above.
    m_matchClient->MatchBytes()[matchid] = 1;
}

void CMainDlg::Quit()
{
    // The base class is named outright, so an OnOK of the main window's own would not run here.
    CDialog::OnOK();
}
