// A message box asked for before the program made any window: shown on the application's thread.
#include "platform/win/MessageBox.h"
#include "platform/win/Messaging.h"
#include "tools/testkit/EventDeadline.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

TEST(WinStartupTest, MessageBoxBeforeTheFirstWindowIsShownOnTheApplicationsThread)
{
    // The application lives as long as the program, as a real one does; no window is made.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "hall_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    ASSERT_FALSE(IsUiThread());

    // Another thread cannot start the layer: nobody runs the windows yet, so it gets 0 at once.
    std::atomic<int> early{-1};
    std::thread([&] { early = MessageBox(nullptr, "早", "大厅", MB_OKCANCEL); }).join();
    EXPECT_EQ(early.load(), 0);
    EXPECT_FALSE(IsUiThread());

    bool shown = false;
    EventDeadline limit(20000);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown = true;
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(5);
    EXPECT_EQ(MessageBox(nullptr, "配置错误", "大厅", MB_OKCANCEL | MB_ICONERROR), IDOK);
    poll.stop();
    EXPECT_TRUE(shown);
    // The box started the layer here: a worker's box is now served by this thread.
    EXPECT_TRUE(IsUiThread());
    std::atomic<int> later{-1};
    std::thread worker([&] { later = MessageBox(nullptr, "稍后", "大厅", MB_OKCANCEL); });
    shown = false;
    poll.start(5);
    while (later == -1 && !limit.Passed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);  // the poll timer wakes it
    poll.stop();
    worker.join();
    EXPECT_TRUE(shown);
    EXPECT_EQ(later.load(), IDOK);
}
