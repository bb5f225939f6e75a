// A start-up script that asks the lobby to close ends the main window before it shows. A program
// of its own: the login object's close request stays set for the rest of the process.
#include "tools/fixtures/MainDlgFixture.h"

#include "foundation/util/LocalPlayer.h"
#include "lobby/script/objects/ScriptObjects.h"
#include "lobby/script/objects/LoginApp.h"

namespace {

TEST_F(MainDlgTest, CloseFromTheLoginScriptWhileThePackagesLoadEndsTheWindowBeforeItShows)
{
    ASSERT_TRUE(RegisterScriptObjects());
    folder.WriteFile("XAR/NewLobby/onload.lua",
                     "local L = GetObject('Quarn.Login')\n"
                     "L:Login('closer', 'pw', '')\n"
                     "L:Close()\n");
    EXPECT_FALSE(Open());
    EXPECT_TRUE(CLoginApp::GetInstance()->IsCloseRequested());
    EXPECT_FALSE(dlg->IsInitialised());
    EXPECT_FALSE(dlg->AreSettingsLoaded());
    EXPECT_FALSE(dlg->Called("CreatePages"));
    // The login interface was handed over before the packages loaded.
    EXPECT_STREQ(g_localPlayer.GetSelf().base.account, "closer");
}

TEST_F(MainDlgTest, TheUpdaterAskingTheLobbyToCloseSetsTheCloseRequest)
{
    ASSERT_TRUE(Open());
    ASSERT_NE(fake->sink, nullptr);
    fake->sink->OnCloseLobby(0);
    EXPECT_TRUE(CLoginApp::GetInstance()->IsCloseRequested());
}

}  // namespace
