// A close that a script or the updater asks for, once the main window is up: a program of its own,
// since the login object's close request stays set for the rest of the process.
#include "MainWindowSideFixture.h"

#include "lobby/script/objects/LoginApp.h"

namespace {

// The request ends the lobby without asking, but not in the middle of a game: with a game client
// running it is refused as the close button refuses it, and the window, its room and the game's
// link stay.
TEST_F(MainWindowSideTest, ARequestedCloseIsRefusedWhileAGameRunsAndEndsWithoutAskingOtherwise)
{
    ASSERT_TRUE(OpenSide());
    auto entry = MakeEntry(3, 81, "room81");
    CParvio client(81);
    ASSERT_EQ(OpenRoom(entry.get(), &client), 0);
    Room(81)->m_gameProcess = 1;
    CLoginApp::GetInstance()->Close(0);
    side->SendMessage(WM_CLOSE);
    EXPECT_FALSE(side->IsEnded());
    EXPECT_TRUE(BoxShown());
    EXPECT_EQ(BoxText(), "您现在正在游戏中，请等待游戏结束，游戏客户端关闭后再尝试退出大厅");
    EXPECT_NE(Room(81), nullptr);

    Room(81)->m_gameProcess = 0;
    side->GetMessageDlg()->ShowWindow(SW_HIDE);
    side->SendMessage(WM_CLOSE);
    EXPECT_TRUE(side->IsEnded());
    EXPECT_FALSE(BoxShown());
}

}  // namespace
