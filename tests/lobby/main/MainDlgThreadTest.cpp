// The hand-off of the server events to the UI thread: served inside modal loops, and harmless
// when the main window closes while a server event waits for it.
#include "tools/testkit/MainDlgFixture.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "lobby/clients/MatchClient.h"
#include "platform/win/MessageBox.h"

namespace {

TEST_F(MainDlgTest, ServerEventsAreServedWhileTheUiThreadShowsAModalBox)
{
    match.UseDefaultScripts();
    ASSERT_TRUE(match.Start());
    WriteConfig("", "");
    ASSERT_TRUE(Open());

    // The box closes itself once the match link's first requests went out (or after a while).
    EventDeadline waited(kHallWaitMs);
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        hallsim::SimLink* link = match.Latest();
        const bool done = link && link->CountOf(18001) >= 2;
        if (!done && !waited.Passed())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
    });
    closer.start(20);
    // Connecting from inside the modal loop: every hand-off of the link comes while the box shows.
    QTimer::singleShot(0, [&] { dlg->ConnectMatchServer("127.0.0.1", match.Port(), kLinkRelayed); });
    MessageBox(dlg->GetSafeHwnd(), "box", "caption", MB_OK);
    closer.stop();
    ASSERT_NE(match.Latest(), nullptr);
    EXPECT_EQ(AppIds(match), (std::vector<int>{100, 18004, 18001, 18001}));
}

TEST_F(MainDlgTest, ClosingTheWindowWhileAServerEventWaitsNeitherHangsNorCrashes)
{
    // Every request of the match link is answered by a burst of results, each a hand-off.
    match.Script(18004, [](const hallsim::Frame&) {
        std::vector<hallsim::SimReply> replies;
        for (int i = 0; i < 50; ++i)
            replies.push_back({6, hallsim::ResultBody(18004, 1), 0, 0});
        return replies;
    });
    ASSERT_TRUE(match.Start());
    WriteConfig(Local(match), "");
    ASSERT_TRUE(Open());
    ASSERT_TRUE(PumpUntilFrames(match, 18004, 1));
    // The UI thread stops serving: the dispatcher waits in a hand-off when the window goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    dlg->DestroyWindow();
    EXPECT_EQ(dlg->GetPool(), nullptr);
    EXPECT_EQ(dlg->GetMatchClient(), nullptr);
    dlg.reset();
    PumpFor(100);
}

}  // namespace
