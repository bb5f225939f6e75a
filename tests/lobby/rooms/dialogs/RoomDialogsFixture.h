// The room dialogs' fixture: a program folder with the default skin and settings, and the
// signed-in player.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/base/SystemUtil.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/startup/LobbyGlobals.h"
#include "platform/win/Messaging.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/fixtures/WinTestApp.h"
#include "tools/skingen/DefaultSkin.h"

// Gives each test a temporary program folder, loaded settings and a signed-in player. The module
// path, avatar counts and g_localPlayer are shared by the whole process, so SetUp fills them anew
// before each test and TearDown resets the path. WriteSettings and SetMembership may be called
// again inside a test, before the dialog under test is created.
class RoomDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureWinApp();
        ASSERT_TRUE(WriteDefaultSkin(folder.Path() + "resource/"));
        SetModulePath(folder.Path());
        WriteSettings("");
        AvatarCounts counts;
        // Four different counts, so a grid filled from the wrong one is noticed.
        counts.lobby = 6;
        counts.client = 12;
        counts.vipLobby = 9;
        counts.vipClient = 20;
        SetAvatarCounts(counts);
        RoomPlayer self;
        std::strcpy(self.base.account, "player1");
        std::strcpy(self.base.nickname, "棋手一号");
        std::strcpy(self.pwddigest, "0123456789abcdef0123456789abcdef");
        self.numberid = 10001;
        self.areaid = 7;
        g_localPlayer.SetSelf(self);
    }
    void TearDown() override { SetModulePath(""); }

    void WriteSettings(const std::string& ipPage)
    {
        folder.WriteFile("stringtable.dat", "config = { areaid = 7, ipquery = { page = \"" + ipPage + "\" } }");
        // Load takes no path, so SetModulePath has to come first, as in SetUp.
        ASSERT_TRUE(CGlobalConfig::Load());
    }

    static void SetMembership(int32_t identity, int32_t daysLeft)
    {
        // Changes two fields in place; the account, numberid and digest from SetUp stay.
        g_localPlayer.UpdateSelf([&](RoomPlayer& self) {
            self.base.identity = identity;
            self.base.memberleftdays = daysLeft;
        });
    }

    TempProgramFolder folder;
};
