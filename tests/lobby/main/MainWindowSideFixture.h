// The main window with its real window side, for the tests of its layout, pages, buttons and
// commands; what it hands to dialogs, the shell and its modal loop is recorded.
#pragma once

#include "tools/fixtures/MainDlgFixture.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>

#include <fstream>
#include <sstream>

#include "controls/ButtonBar.h"
#include "controls/PageCtrl.h"
#include "foundation/config/IniReader.h"
#include "foundation/util/LocalPlayer.h"
#include "platform/draw/DrawingHelpers.h"
#include "lobby/clients/LobbyClient.h"
#include "lobby/clients/MatchClient.h"
#include "lobby/clients/Parvio.h"
#include "lobby/rooms/page/DlgChildExplorer.h"
#include "lobby/dialogs/DlgMatch.h"
#include "lobby/rooms/page/DlgOnlineTime.h"
#include "lobby/rooms/page/DlgPublicRoom.h"
#include "lobby/rooms/page/DlgRoomPage.h"
#include "lobby/rooms/page/PlayerInfoDlg.h"
#include "lobby/startup/LobbyGlobals.h"
#include "platform/browser/BrowserViewNull.h"
#include "platform/win/GdiHandles.h"
#include "platform/win/MessageBox.h"
#include "platform/win/ToolTipCtrl.h"
#include "platform/win/WinApp.h"
#include "lobby/clients/ShellClient.h"
#include "common/script/LuaListener.h"

extern "C" {
#include <lauxlib.h>
}
#include "tests/common/protocol/FakeIndirConnect.h"
#include "lobby/core/LobbyMessages.h"

// The main window with its real window side; what it hands to dialogs, the shell and its modal
// loop is recorded instead.
class SideMainDlg : public CMainDlg {
public:
    using CMainDlg::MaskSensitiveWords;
    using CMainDlg::SaveUserLogo;
    using CMainDlg::SendStandUpNotice;
    using CMainDlg::ShowHomeTab;

    bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

    std::vector<std::string> calls;
    std::vector<MatchItem*> entries;
    bool closeDuringStartUp = false;
    bool visibleDuringStartUp = false;
    bool browserOpens = true;  // false: OpenWebAddress takes the lobby's own path to the system's browser

protected:
    // Runs while the start-up settings are being applied, before the window is initialised.
    void CreatePages() override
    {
        if (closeDuringStartUp) {
            SendMessage(WM_CLOSE);
            ShowWindow(SW_SHOW);
            visibleDuringStartUp = IsWindowVisible();
        }
        CMainDlg::CreatePages();
    }
    std::vector<MatchItem*> GameListEntries() override { return entries; }
    std::vector<MatchItem*> GameListMatchEntries() override { return MatchEntriesAmong(entries); }
    MatchItem* FindItemDataByMatchId(int32_t matchid) override { return FirstEntryOfMatch(entries, matchid); }
    bool OpenWebAddress(const std::string& address) override
    {
        calls.push_back("Open " + address);
        return browserOpens || CMainDlg::OpenWebAddress(address);
    }
    void ShowServiceDialog(int32_t actionId, int32_t) override
    {
        calls.push_back("Dialog " + std::to_string(actionId));
    }
    void ShowOptionDialog(bool machineLock) override
    {
        calls.push_back(std::string("Options ") + (machineLock ? "locked" : "free"));
    }
    void ShowWebDialog(const std::string& caption, const std::string& address) override
    {
        calls.push_back("Web " + caption + " " + address);
    }
    void Quit() override { calls.push_back("Quit"); }
};

// The title in UTF-8, as configuration files hold texts ("大厅"); the captions pass through as they are.
const char* const kSiteConfig =
    ", mainsite = \"http://site.test/\", pay = { mainsite = \"\" }, hall = { title = \"\xE5\xA4\xA7\xE5\x8E\x85\","
    " home = \"home.html\","
    " help = \"help.html\", helptitle = \"帮助\", customcare = \"care.html\", customcaretitle = \"客服\","
    " coinin = \"coin.html\", coinintitle = \"充值\" }";

class MainWindowSideTest : public MainDlgTest {
protected:
    void SetUp() override
    {
        MainDlgTest::SetUp();
        folder.WriteFile("config/WindowSize.ini", "[windowsize]\nmaxsize=0\n");
        folder.WriteFile("config/NoviceCard.ini", "[autoshow]\nshow=1\n");
        WriteConfig("", "", kSiteConfig);
        g_localPlayer.SetSelf(RoomPlayer());
    }
    void TearDown() override
    {
        AfxSetMainWnd(nullptr);
        if (side && side->GetSafeHwnd())
            side->DestroyWindow();
        side.reset();
        SetSensitiveWordCheck(nullptr);
        MainDlgTest::TearDown();
    }

    bool OpenSide(bool closeDuringStartUp = false)
    {
        side = std::make_unique<SideMainDlg>();
        side->closeDuringStartUp = closeDuringStartUp;
        AfxSetMainWnd(side.get());
        if (!side->Create(CMainDlg::IDD, nullptr) || !side->GetSafeHwnd() || !side->IsInitialised())
            return false;
        side->MoveWindow(0, 0, 1024, 768);  // on screen whole, whatever the test screen's size
        side->ShowWindow(SW_SHOW);  // a child is visible only inside a visible window
        return true;
    }

    // A child's rectangle in the main window's client coordinates.
    CRect ChildRect(CWnd* child)
    {
        CRect rect;
        child->GetWindowRect(&rect);
        side->ScreenToClient(&rect);
        return rect;
    }
    CPageCtrl* Tabs() { return side->GetPageCtrl(); }
    CDlgPublicRoom* Room(int32_t matchid) { return side->GetRoomPage()->FindPublicRoom(matchid); }
    const std::string& BoxText() { return side->GetMessageDlg()->GetText(); }
    bool BoxShown() { return side->GetMessageDlg()->IsWindowVisible(); }
    // Opens the room page of the entry as a game-server reply does (WM_USER+16).
    LRESULT OpenRoom(MatchItem* entry, CParvio* client = nullptr)
    {
        return side->SendMessage(LobbyMessage::kCreateRoomPage, reinterpret_cast<WPARAM>(client),
                                 reinterpret_cast<LPARAM>(entry));
    }

    std::unique_ptr<SideMainDlg> side;
};
