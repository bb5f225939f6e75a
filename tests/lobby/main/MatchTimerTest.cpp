// The one-second match timer after the match link was lost: a signed-up entry about to begin that
// names no match any more starts no game client until the match server names its match again.
#include "tools/testkit/MainDlgFixture.h"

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

}  // namespace
