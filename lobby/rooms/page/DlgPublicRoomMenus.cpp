// The room window's player menu and its commands, its buttons, the find-player answer and the table options.
#include "DlgPublicRoom.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "PlayerMenu.h"
#include "TableOptionFile.h"
#include "foundation/util/FieldText.h"
#include "common/protocol/PlayerRecords.h"
#include "controls/MessageDlg.h"
#include "controls/PageItem.h"
#include "controls/PlayerListCtrlEx.h"
#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/LocalPlayer.h"
#include "foundation/util/ReplacingFile.h"
#include "lobby/clients/Parvio.h"
#include "lobby/rooms/MatchItem.h"
#include "lobby/rooms/dialogs/DlgFindPlayer.h"
#include "lobby/rooms/dialogs/DlgRoomOption.h"
#include "platform/win/Clipboard.h"
#include "platform/win/WinApp.h"
#include "lobby/core/LobbyMessages.h"

namespace {

// Turns clicks on players, menu commands and room buttons into calls on the room control, the game
// client and the room's dialogs. A click copies the player into m_menuTarget before the menu
// opens, and the command that comes back acts on that copy. The table options live in m_options:
// they are loaded from a file of the player's own, handed to the option dialog, and taken back,
// sent through the game client and saved when the dialog reports a change.
constexpr int kFirstMenuCommand = 4025, kLastMenuCommand = 4224;
constexpr int32_t kMenuStatusPlaying = 8;

// The text becomes the clipboard's (CF_TEXT); nothing when the clipboard cannot be opened.
void CopyToClipboard(HWND owner, const std::string& text)
{
    if (!::OpenClipboard(owner))
        return;
    ::EmptyClipboard();
    // The extra byte holds the terminating zero that CF_TEXT needs, and the clipboard takes only a
    // moveable block.
    if (HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
        std::memcpy(::GlobalLock(block), text.c_str(), text.size() + 1);
        ::GlobalUnlock(block);
        // Once handed over, the block belongs to the system, so it is freed here only when that
        // fails.
        if (!::SetClipboardData(CF_TEXT, block))
            ::GlobalFree(block);
    }
    ::CloseClipboard();
}

}  // namespace

void CDlgPublicRoom::OnPlayerClick(RoomPlayer* target, int x, int y, int source)
{
    CPoint point(x, y);
    CWnd* from = source == 1 ? static_cast<CWnd*>(&m_roomCtrl) : m_playerList;
    if (from && from->GetSafeHwnd()) {
        // The click is relative to the control it came from. Adding the control's corner within
        // this window makes it relative to the window: (10, 20) in a list standing at (300, 50)
        // becomes (310, 70).
        CRect place;
        from->GetWindowRect(&place);
        ScreenToClient(&place);
        point.Offset(place.left, place.top);
    }
    if (!target)
        return;
    // Kept as a copy, because OnMenuCommand reads it later, when the caller's record may have
    // changed or gone.
    m_menuTarget = *target;
    ClientToScreen(&point);
    PlayerMenu::Show(PlayerMenu::Build(MenuContext(m_menuTarget), m_roomParam), point.x, point.y, this);
}

PlayerMenu::Context CDlgPublicRoom::MenuContext(const RoomPlayer& target) const
{
    PlayerMenu::Context context;
    context.target = target;
    context.self = g_localPlayer.GetSelf();
    context.targetIsSelf = g_localPlayer.IsSelf(&target);
    context.relation = g_localPlayer.GetRelation(target.areaid, target.numberid);
    context.gifts = m_gifts;
    const std::vector<LevelTitle>* titles = m_playerList ? &m_playerList->GetLevelTitles() : nullptr;
    // The lambda captures a pointer to the list's titles, not the titles themselves, so the
    // context must not be used after the player list is gone. Without a list the pointer is null.
    context.columnText = [titles](int32_t kind, const RoomPlayer& player) {
        return PlayerColumnText(kind, player, titles);
    };
    return context;
}

// The result says only whether the id lies in the menu's range, 4025 to 4224. A command inside it
// counts as handled even when nothing could be done, for instance without a game client.
bool CDlgPublicRoom::OnMenuCommand(int command)
{
    if (command < kFirstMenuCommand || command > kLastMenuCommand)
        return false;
    const RoomPlayer& t = m_menuTarget;
    const RoomPlayer self = g_localPlayer.GetSelf();
    switch (command) {
    case PlayerMenu::kAskToLeave + PlayerMenu::kCommandBase:
        m_roomCtrl.KickAtSeat(t.game.tableid, t.game.seat);
        break;
    case PlayerMenu::kLookOn + PlayerMenu::kCommandBase:
        m_roomCtrl.LookOnSeat(t.game.tableid, t.game.seat);
        break;
    case PlayerMenu::kInvite + PlayerMenu::kCommandBase:
        if (m_gameClient)
            m_gameClient->SendInvite(GetMatchId(), t.areaid, t.numberid, self.game.tableid);
        break;
    case PlayerMenu::kFollow + PlayerMenu::kCommandBase:
    case PlayerMenu::kShun + PlayerMenu::kCommandBase:
        // Both commands send the same message; the last argument tells them apart, 1 for follow
        // and 2 for shun.
        if (m_gameClient)
            m_gameClient->SendRelation(self.areaid, self.numberid, t.areaid, t.numberid,
                                       command == PlayerMenu::kFollow + PlayerMenu::kCommandBase ? 1 : 2);
        break;
    case PlayerMenu::kJoinTable + PlayerMenu::kCommandBase:
        SitAtTable(t.game.tableid);
        break;
    case PlayerMenu::kCopyNumberCommand:
        CopyToClipboard(m_hWnd, std::to_string(t.numberid));
        break;
    case PlayerMenu::kCopyNicknameCommand:
        CopyToClipboard(m_hWnd, FieldText(t.base.nickname));
        break;
    case PlayerMenu::kProfileCommand:
    case PlayerMenu::kGmUserCommand:
    case PlayerMenu::kGmSystemCommand:
        OpenDialog(command, &t);
        break;
    default:
        // Gift ids count up from the base and the offset is what is sent: kGiftCommandBase + 3
        // sends 3. An id below the base that matches no case does nothing.
        if (command >= PlayerMenu::kGiftCommandBase && m_gameClient)
            m_gameClient->SendGift(self.areaid, self.numberid, t.areaid, t.numberid,
                                   command - PlayerMenu::kGiftCommandBase);
        break;
    }
    return true;
}

void CDlgPublicRoom::OnRoomButton(int id)
{
    switch (id) {
    case kQuitButton: {
        // The page lives on the stack, which works because SendMessage returns only after the main
        // window has handled it; a posted message would find the pointer dead. Closing may delete
        // this room, so no member is used after either call.
        PageItem page;
        page.key = this;
        page.coversList = true;  // a room's page: refused while its game client runs
        if (m_entry && m_entry->info.lottery) {
            if (CWnd* main = AfxGetMainWnd())
                main->SendMessage(WM_QUERY_PAGE_CLOSE, reinterpret_cast<WPARAM>(&page));
        } else if (m_pageSink) {
            m_pageSink->OnPageClose(&page);
        }
        break;
    }
    case kRoomOptionButton:
        ShowRoomOptions();
        break;
    case kOwnTableButton: {
        const RoomPlayer self = g_localPlayer.GetSelf();
        // A tableid of -1 means the player sits at no table, so there is no cell to select.
        if (self.game.tableid == -1) {
            if (m_messageDlg)
                m_messageDlg->ShowMessage("您没有坐在桌子上", 0x40, nullptr, 0, 0, 1);
        } else {
            m_roomCtrl.SetCurSel(TableCellOf(self.game.tableid), TRUE);
        }
        break;
    }
    case kFindPlayerButton:
        ShowFindPlayer();
        break;
    case kFindSeatButton:
        // QuickSit does its work inside the condition: it is not tried for a player already in the
        // playing status, and the message appears only when it was tried and returned false.
        if (g_localPlayer.GetSelf().game.status != kMenuStatusPlaying && !m_roomCtrl.QuickSit() && m_messageDlg)
            m_messageDlg->ShowMessage("对不起，没有找到符合您条件的桌子，请稍候再做尝试", 0x40, nullptr, 0, 0, 1);
        break;
    case kBlessButton:
    case kFlowerButton:
        OpenDialog(id, nullptr);
        break;
    default:
        break;
    }
}

void CDlgPublicRoom::ShowFindPlayer()
{
    if (!m_findPlayer)
        m_findPlayer = std::make_unique<CDlgFindPlayer>(this);
    // The dialog object is kept while its window may come and go, so a missing window is made
    // again here. If that fails, the object stays for the next attempt.
    if (!m_findPlayer->GetSafeHwnd() && !m_findPlayer->Create(CDlgFindPlayer::IDD, this))
        return;
    m_findPlayer->CenterWindow(this);
    m_findPlayer->ShowWindow(SW_SHOW);
}

void CDlgPublicRoom::ShowRoomOptions()
{
    // A new dialog gets the options through its constructor; a kept one must be given the current
    // ones again before it is shown.
    if (!m_roomOption)
        m_roomOption = std::make_unique<CDlgRoomOption>(m_options, this);
    else
        m_roomOption->SetOptions(m_options);
    if (!m_roomOption->GetSafeHwnd() && !m_roomOption->Create(CDlgRoomOption::IDD, this))
        return;
    m_roomOption->CenterWindow(this);
    m_roomOption->ShowWindow(SW_SHOWNORMAL);
}

LRESULT CDlgPublicRoom::OnFindPlayer(const char* name)
{
    if (!m_findPlayer || !m_playerList)
        return 0;
    const RoomPlayer* player = name ? m_playerList->FindPlayerByName(name) : nullptr;
    if (player && player->game.tableid != -1)
        m_roomCtrl.SetCurSel(TableCellOf(player->game.tableid), TRUE);
    // A player who is found but sits nowhere is reported as true with table -1; one who is not
    // found, or a null name, gives false with -1 for both table and seat.
    m_findPlayer->ShowResult(player != nullptr, player ? player->game.tableid : -1, player ? player->game.seat : -1);
    return 0;
}

// The path depends on the room's short name and the player's area and number, so players sharing a
// machine keep separate options. It is empty while the room has no entry.
std::string CDlgPublicRoom::PlayerOptionsPath() const
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    return m_entry ? TableOptionFile::PathOf(MakeModulePath(""), m_entry->info.shortname, self.areaid, self.numberid)
                   : std::string();
}

void CDlgPublicRoom::LoadPlayerOptions()
{
    m_options = TableOptionFile::Load(PlayerOptionsPath());
}

bool CDlgPublicRoom::SavePlayerOptions()
{
    const std::string path = PlayerOptionsPath();
    // With no path there is nothing to write, and that counts as success so that no failure
    // message appears.
    return path.empty() || TableOptionFile::Save(path, m_options);
}

void CDlgPublicRoom::SendPlayerInfo()
{
    if (!m_gameClient)
        return;
    const RoomPlayer self = g_localPlayer.GetSelf();
    TableOptionRecord record{};
    record.matchid = GetMatchId();
    record.numberid = self.numberid;
    record.areaid = self.areaid;
    record.option = m_options;
    m_gameClient->SendProtocol<GameMsgId::TableOption>(record);
}

LRESULT CDlgPublicRoom::OnRoomOptionChanged()
{
    if (!m_roomOption || MatchInfoEquals(m_roomOption->GetOptions(), m_options))
        return 0;
    // Must come first, since both the sending and the saving read m_options.
    m_options = m_roomOption->GetOptions();
    SendPlayerInfo();
    // The options hold for this visit; the player hears that the next one starts from the old.
    if (!SavePlayerOptions() && m_messageDlg) {
        // The reason is taken from errno as the save left it, so put no call in between that could
        // change it.
        const std::string text = "房间设置未能保存（" + SaveFailureReason(errno) +
            "），下次进入房间时将恢复原来的设置。";
        m_messageDlg->ShowMessage(text.c_str(), 0x40, nullptr, 0, 0, 0);
    }
    return 0;
}
