// The account dialogs' test fixture: a program folder with the default skin and settings, the
// signed-in player, and fake bridges that keep every record they are given.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "controls/ButtonBarImpl.h"
#include "controls/MessageDlg.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/config/DeploymentSettings.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/util/LocalPlayer.h"
#include "foundation/config/PasswordDigest.h"
#include "lobby/core/BankSink.h"
#include "lobby/core/IdentitySink.h"
#include "lobby/core/LobbyRequestSink.h"
#include "lobby/core/PasswordSink.h"
#include "lobby/core/PersonalInfoSink.h"
#include "lobby/core/RecoverySink.h"
#include "lobby/core/RegisterSink.h"
#include "lobby/core/ReliefCoinSink.h"
#include "lobby/core/TransferSink.h"
#include "platform/win/Messaging.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/fixtures/WinTestApp.h"
#include "tools/skingen/DefaultSkin.h"

// The faces of the message boxes the dialogs open (CMessageDlg::GetFace).
enum Face { kInformation = 0, kError = 1, kQuestion = 2 };

// Whether the button of the bar is there and can be pressed.
inline bool ButtonEnabled(IButtonBar* bar, int id)
{
    // The cast is unchecked, so the bar must really be a CButtonBar. An id that Find does not know
    // gives false, the same answer as a disabled button.
    CBarButton* button = static_cast<CButtonBar*>(bar)->Find(id);
    return button && button->IsWindowEnabled();
}

// Every bridge of the account dialogs, keeping a copy of each record in the order it came.
struct FakeBridges : IRegisterSink,
                     IRecoverySink,
                     ILobbyRequestSink,
                     IPersonalInfoSink,
                     IIdentitySink,
                     IPasswordSink,
                     IBankSink,
                     ITransferSink,
                     IReliefCoinSink {
    std::vector<LobbyRequest25050> registrations;
    std::vector<QuestionRecord> resets;
    std::vector<LobbyRequest25040> lobbyRequests;
    std::vector<LobbyRequest25060> gameInfos;
    std::vector<TextRecord> signatures;
    std::vector<LobbyRequest25200> securityResets;
    std::vector<IdentityInfo> identities;
    std::vector<LobbyRequest25080> passwordChanges;
    std::vector<LobbyRequest25090> bankRequests;
    std::vector<LobbyRequest25181> transfers;
    std::vector<LobbyRequest25182> recipientQueries;
    // This request carries no record, so only the number of calls can be checked.
    int reliefCoinRequests = 0;

    bool Send25050(const LobbyRequest25050* r) override { return Keep(registrations, r); }
    bool Send25160(const QuestionRecord* r) override { return Keep(resets, r); }
    bool SendLobbyRequest(const LobbyRequest25040* r) override { return Keep(lobbyRequests, r); }
    bool Send25060(const LobbyRequest25060* r) override { return Keep(gameInfos, r); }
    bool Send25201(const TextRecord* r) override { return Keep(signatures, r); }
    bool Send25200(const LobbyRequest25200* r) override { return Keep(securityResets, r); }
    bool Send25070(const IdentityInfo* r) override { return Keep(identities, r); }
    bool Send25080(const LobbyRequest25080* r) override { return Keep(passwordChanges, r); }
    bool Send25090(const LobbyRequest25090* r) override { return Keep(bankRequests, r); }
    // This record is accepted but not kept, so a test cannot see from the bridges that it was
    // sent.
    bool Send25100(const LobbyRecord25100*) override { return true; }
    bool Send25181(const LobbyRequest25181* r) override { return Keep(transfers, r); }
    bool Send25182(const LobbyRequest25182* r) override { return Keep(recipientQueries, r); }
    void RequestReliefCoin() override { ++reliefCoinRequests; }

    // The vector holds a copy, so a test can read the record after the sender's own has gone. The
    // return value becomes the bridge's answer to the dialog: true once kept, false for a null
    // record, which adds nothing.
    template <typename Record> static bool Keep(std::vector<Record>& kept, const Record* record)
    {
        if (!record)
            return false;
        kept.push_back(*record);
        return true;
    }
};

// A derived fixture calls this SetUp before its own steps and this TearDown after them, so its
// dialogs are made and destroyed while the skin, settings and player are in place.
class AccountDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureWinApp();
        ASSERT_TRUE(WriteDefaultSkin(folder.Path() + "resource/"));
        folder.WriteFile("stringtable.dat",
                         "config = { areaid = 7, mainsite = \"http://hall.example/\", "
                         "register = { agree = \"agree.html\", agreetitle = \"Agreement\" } }");
        // Load takes no path, so the table has to be written and the module path set before it
        // runs.
        SetModulePath(folder.Path());
        ASSERT_TRUE(CGlobalConfig::Load());
        DeploymentSettings settings{};
        settings.digestSuffix = "@testsuffix";
        // Set before the digest below is computed. The tests compute their expected digests under
        // the same settings, so both sides agree.
        SetDeploymentSettings(&settings);
        RoomPlayer self;
        std::strcpy(self.base.account, "player1");
        std::strcpy(self.base.nickname, "棋手一号");
        // The sex is the character '1', not the number 1.
        self.base.sex = '1';
        self.base.avatar = 3;
        self.base.clientavatar = 5;
        self.base.identity = 2;
        self.value.coin3 = 200000;
        self.value.bankcoin3 = 5000;
        self.value.charm = 12;
        self.numberid = 10001;
        self.areaid = 7;
        // The player holds the digest of "hall123", not the text. Tests compare the pwddigest of
        // the bank records with the same computation.
        std::strcpy(self.pwddigest, PasswordDigestString("hall123").c_str());
        g_localPlayer.SetSelf(self);
    }
    void TearDown() override
    {
        // The player, the settings and the module path are shared by the whole process, so each is
        // put back for the next test. This runs before the folder member is destroyed, so the path
        // does not outlast it.
        g_localPlayer.SetSelf(RoomPlayer());
        SetDeploymentSettings(nullptr);
        SetModulePath("");
    }

    // Types the text into a control of the dialog, as the person would (the edit's own text).
    static void Type(CWnd* dialog, int id, const char* text) { dialog->SetDlgItemText(id, text); }
    static std::string Text(CWnd* dialog, int id)
    {
        std::string text;
        dialog->GetDlgItemText(id, text);
        return text;
    }

    TempProgramFolder folder;
    // As a base class member it is destroyed after the members of a derived fixture, so a dialog
    // held there does not outlive the bridges it points to.
    FakeBridges bridges;
};
