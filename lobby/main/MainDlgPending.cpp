// The parts of the main window still to come, at the places where the core calls them.
//
// The server events below run on the UI thread (handed over by the call-back sub-objects) and do
// nothing yet. The window side (pages, tabs, rooms, game list, service dialogs) and the main
// window's commands do not exist yet either, so the events find no page, room, list entry or dialog.
#include "MainDlg.h"

#include <QDesktopServices>
#include <QUrl>

#include "foundation/base/Log.h"
#include "lobby/clients/ShellClient.h"
#include "lobby/script/objects/LoginApp.h"
#include "platform/win/GbkText.h"

// Buttons and message-box answers.

void CMainDlg::OnButtonClick(int) {}

void CMainDlg::OnMessageResult(int, int) {}

// The window side.
void CMainDlg::CreateFrameControls() {}
void CMainDlg::CreatePages() {}
void CMainDlg::LoadAdvertPage() {}
void CMainDlg::StartOnlineClock() {}
void CMainDlg::ShowNoviceCard(bool) {}
void CMainDlg::ShowServiceDialog(int32_t, int32_t) {}

std::vector<MatchItem*> CMainDlg::GameListEntries()
{
    return {};
}

bool CMainDlg::HasRooms()
{
    return false;
}

bool CMainDlg::HasRoomOfGame(int32_t)
{
    return false;
}

MatchItem* CMainDlg::FindRoomEntry(int32_t)
{
    return nullptr;
}

CParvio* CMainDlg::FindRoomGameClient(int32_t)
{
    return nullptr;
}

void CMainDlg::SelectRoom(int32_t, int32_t) {}

bool CMainDlg::ShowInMatchDialog(MatchItem*)
{
    return false;
}

void CMainDlg::UpdateMatchDialog(MatchItem*) {}

// No room page can be made yet: nothing was made.
LRESULT CMainDlg::OnCreateRoomPage(WPARAM, LPARAM)
{
    return 1;
}

void CMainDlg::CloseRoomTab(int32_t) {}
void CMainDlg::StartClientForMatch(MatchItem*) {}
void CMainDlg::SelectFirstTab() {}
void CMainDlg::NavigateRoomPage(const std::string&) {}

IPublicRoom* CMainDlg::FindPublicRoom(int32_t)
{
    return nullptr;
}

std::vector<IPublicRoom*> CMainDlg::PublicRooms()
{
    return {};
}

bool CMainDlg::HasRoomPage()
{
    return false;
}

bool CMainDlg::HasRoomPageWindow()
{
    return false;
}

bool CMainDlg::HasGameListTree()
{
    return false;
}

void CMainDlg::SetHallOnlineCount(int32_t) {}
void CMainDlg::UpdateGameListItem(MatchItem*) {}
void CMainDlg::RefreshMatchItems(int32_t, int32_t) {}
void CMainDlg::UpdateMatch(const MatchStatus&) {}
void CMainDlg::PruneMatchNodes(int32_t, int32_t) {}
void CMainDlg::DeleteMatchItem(int32_t, int32_t, bool) {}

std::map<int32_t, MatchStatus>* CMainDlg::GetMatchStatusMap()
{
    return nullptr;
}

MatchItem* CMainDlg::GetMatchDialogEntry()
{
    return nullptr;
}

HWND CMainDlg::FindDialogWindow(MainDialog which)
{
    // The login object's account dialogs, while they run; the other dialogs are the window side's.
    const IAccountDialog* dialog = nullptr;
    if (which == MainDialog::Register)
        dialog = CLoginApp::GetInstance()->GetRegisterDialog();
    else if (which == MainDialog::Recovery)
        dialog = CLoginApp::GetInstance()->GetRecoveryDialog();
    return dialog ? dialog->GetWindow() : nullptr;
}

void CMainDlg::SendStandUpNotice(int32_t, int32_t) {}
void CMainDlg::SaveUserLogo(const char*, int32_t) {}
void CMainDlg::InitTooltips() {}
void CMainDlg::RedrawRoomCount() {}

bool CMainDlg::MaskSensitiveWords(char*)
{
    return false;
}

void CMainDlg::CloseFromLogin()
{
    CLoginApp::GetInstance()->Close(0);
}
void CMainDlg::CloseMatchPage() {}

// Only http and https addresses leave the program: anything else could start a local program.
void CMainDlg::OpenWebAddress(const std::string& address)
{
    const QUrl url(FromGbk(address));
    if (url.scheme() != "http" && url.scheme() != "https") {
        LogFormat(LOG_ERROR, "CMainDlg::OpenWebAddress refused %s", address.c_str());
        return;
    }
    QDesktopServices::openUrl(url);
}
