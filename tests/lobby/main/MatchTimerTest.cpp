// The one-second match timer: after the match link was lost, a signed-up entry about to begin that
// names no match any more starts no game client until the match server names its match again;
// with nothing to do it sleeps, and the count-down holds through its sleep.
#include "tools/fixtures/MainDlgFixture.h"

#include "common/protocol/GameMsgId.h"
#include "lobby/clients/MatchClient.h"

namespace {

TEST_F(MainDlgTest, AnEntryWithoutItsMatchStartsNoGameClient)
{
    ASSERT_TRUE(Open());
    auto entry = MakeEntry(1, 0, "lost");  // as the loss of the match link leaves it
    entry->liveStatus.lefttime = 100;
    entry->liveStatus.status = 1;
    entry->signedUp = true;
    dlg->entries = {entry.get()};
    dlg->CheckMatchSignups();
    EXPECT_FALSE(dlg->Called("StartClient 0"));

    entry->info.matchid = entry->liveStatus.matchid = 44;  // named again
    dlg->CheckMatchSignups();
    EXPECT_TRUE(dlg->Called("StartClient 44"));
}

// With no entry signed up and no match dialog, a tick only counts the seconds left down: the timer
// sleeps, and the seconds it slept through are caught up when a sign-up comes, after which it runs
// on and the game client starts two minutes before the match, as before.
TEST_F(MainDlgTest, TheMatchTimerSleepsUntilASignUpAndTheCountDownHoldsThrough)
{
    ASSERT_TRUE(Open());
    auto entry = MakeEntry(1, 41, "soon");
    entry->liveStatus.lefttime = 125;
    entry->liveStatus.status = 1;
    dlg->entries = {entry.get()};
    dlg->clockMs = 50000;
    dlg->GetMatchSink()->OnMatchConnected(nullptr, false);  // the match server's first answer
    EXPECT_TRUE(dlg->IsMatchTimerRunning());
    dlg->SendMessage(WM_TIMER, CMainDlg::kMatchTimer);
    EXPECT_EQ(entry->liveStatus.lefttime, 124);
    EXPECT_FALSE(dlg->IsMatchTimerRunning());

    dlg->clockMs += 3000;  // three ticks slept through
    CMatchClient client;
    dlg->GetMatchSink()->OnResultMatchClient(&client, GameMsgId::SignUp, 0, 41, 1, 0);
    ASSERT_TRUE(entry->signedUp);
    EXPECT_EQ(entry->liveStatus.lefttime, 121);
    EXPECT_TRUE(dlg->IsMatchTimerRunning());
    for (int tick = 0; tick < 3; ++tick)
        dlg->SendMessage(WM_TIMER, CMainDlg::kMatchTimer);
    EXPECT_EQ(entry->liveStatus.lefttime, 118);
    EXPECT_EQ(dlg->CountOf("StartClient 41"), 1u);  // at 119 seconds left
    EXPECT_TRUE(dlg->IsMatchTimerRunning());
}

}  // namespace
