// Sending and posting across threads: every loop of the UI thread serves sends.
#include "tools/testkit/WinTestApp.h"

#include "foundation/base/ManualEvent.h"
#include "foundation/base/NamedThread.h"
#include "platform/win/Dialog.h"
#include "platform/win/MessageBox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {
constexpr UINT kAsk = WM_USER + 4096;

// A window whose WM_USER+4096 answers wParam + 1 and notes the thread it ran on.
struct AnsweringWnd : CRecorderWnd {
    AnsweringWnd()
    {
        handler = [this](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (message != kAsk)
                return std::nullopt;
            ranOnUiThread = ranOnUiThread && IsUiThread();
            ++answered;
            return static_cast<LRESULT>(wParam + 1);
        };
    }
    bool ranOnUiThread = true;
    int answered = 0;
};

// Sends once from a worker thread; the result and a done flag are read on the UI thread.
struct SendingThread {
    SendingThread(HWND hwnd, WPARAM value)
        : thread([this, hwnd, value] {
              result = SendMessage(hwnd, kAsk, value, 0);
              done = true;
          })
    {}
    ~SendingThread() { thread.join(); }
    std::atomic<LRESULT> result{-1};
    std::atomic<bool> done{false};
    std::thread thread;
};

class CSendingLoop : public CNamedThread {
public:
    explicit CSendingLoop(HWND hwnd) : CNamedThread("sender"), m_hwnd(hwnd) {}
    ~CSendingLoop() override { Stop(1000); }
    std::atomic<int> sends{0};
    std::atomic<bool> aboutToSend{false};

protected:
    void Run() override
    {
        while (IsRunning()) {
            aboutToSend = true;
            if (SendMessage(m_hwnd, kAsk, 1, 0) == 2)
                ++sends;
        }
    }

private:
    HWND m_hwnd;
};

class CModalDialog : public CDialog {
public:
    CModalDialog() : CDialog(900) {}
    std::function<void()> onInit;
    BOOL OnInitDialog() override
    {
        if (onInit)
            onInit();
        return TRUE;
    }
};
}  // namespace

TEST_F(WinTest, SendFromWorkerRunsOnUiThreadAndReturnsResult)
{
    AnsweringWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 50, 50)));
    SendingThread sender(wnd.m_hWnd, 41);
    ASSERT_TRUE(PumpUntil([&] { return sender.done.load(); }));
    EXPECT_EQ(sender.result.load(), 42);
    EXPECT_TRUE(wnd.ranOnUiThread);
}

TEST_F(WinTest, SendIsServedWhileModalDialogRuns)
{
    AnsweringWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 50, 50)));
    CModalDialog dialog;
    std::unique_ptr<SendingThread> sender;
    QTimer poll;
    dialog.onInit = [&] { sender = std::make_unique<SendingThread>(wnd.m_hWnd, 6); };
    // The dialog ends itself once the worker got its answer (or after a generous limit).
    EventDeadline limit(20000);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if ((sender && sender->done) || limit.Passed())
            dialog.EndDialog(IDOK);
    });
    poll.start(5);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_TRUE(sender);
    EXPECT_TRUE(sender->done.load());
    EXPECT_EQ(sender->result.load(), 7);
}

// Work put off while modal loops run (nested: a box over a dialog) runs after the outer loop's
// opener has returned, not inside a loop; without a loop it runs at once.
TEST_F(WinTest, WorkPutOffDuringModalLoopsRunsAfterTheirOpenerReturned)
{
    std::vector<std::string> order;
    RunOutsideModalLoops([&] { order.push_back("at once"); });
    EXPECT_EQ(order, (std::vector<std::string>{"at once"}));

    CModalDialog dialog;
    dialog.onInit = [&] {
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(IsModalLoopRunning());
            RunOutsideModalLoops([&] { order.push_back("put off"); });
            QTimer::singleShot(0, [&] { QApplication::activeModalWidget()->close(); });
            AfxMessageBox("inner", MB_OK);
            EXPECT_EQ(order.size(), 1u) << "still inside the dialog's loop";
            dialog.EndDialog(IDOK);
        });
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    order.push_back("opener returned");
    EXPECT_FALSE(IsModalLoopRunning());
    EXPECT_TRUE(PumpUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"at once", "opener returned", "put off"}));

    // The main window's DoModal runs the program's own loop: work is not put off for it.
    CModalDialog main;
    AfxSetMainWnd(&main);
    bool ranAtOnce = false;
    main.onInit = [&] {
        QTimer::singleShot(0, [&] {
            EXPECT_FALSE(IsModalLoopRunning());
            RunOutsideModalLoops([&] { ranAtOnce = true; });
            EXPECT_TRUE(ranAtOnce);
            main.EndDialog(IDOK);
        });
    };
    EXPECT_EQ(main.DoModal(), IDOK);
    AfxSetMainWnd(nullptr);
    EXPECT_TRUE(ranAtOnce);
}

TEST_F(WinTest, SendIsServedWhileMessageBoxShows)
{
    AnsweringWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 50, 50)));
    std::unique_ptr<SendingThread> sender;
    QTimer poll;
    EventDeadline limit(20000);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (!sender)
            sender = std::make_unique<SendingThread>(wnd.m_hWnd, 9);
        if (sender->done || limit.Passed())
            box->button(QMessageBox::Ok)->click();
    });
    poll.start(5);
    EXPECT_EQ(MessageBox(nullptr, "等待", "标题", MB_OK | MB_ICONINFORMATION), IDOK);
    ASSERT_TRUE(sender);
    EXPECT_TRUE(sender->done.load());
    EXPECT_EQ(sender->result.load(), 10);
}

TEST_F(WinTest, StoppingAThreadThatIsSendingToTheUiThreadDoesNotDeadlock)
{
    AnsweringWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 50, 50)));
    CSendingLoop loop(wnd.m_hWnd);
    ASSERT_TRUE(loop.Start());
    // Without serving anything, wait until the worker is inside a send to us.
    WaitUntil([&] { return loop.aboutToSend.load(); }, kEventDeadlineMs, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(loop.sends.load(), 0);
    EventDeadline bound(20000);
    loop.Stop(30000);
    EXPECT_FALSE(loop.IsRunning());
    EXPECT_FALSE(bound.Passed());
    EXPECT_GE(loop.sends.load(), 1);
}

TEST_F(WinTest, SendToDestroyedWindowReturnsZeroAtOnce)
{
    AnsweringWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 50, 50)));
    HWND gone = wnd.m_hWnd;
    wnd.DestroyWindow();
    EXPECT_FALSE(IsWindow(gone));
    // The UI thread serves nothing here: the worker must not wait for it.
    std::atomic<LRESULT> result{-1};
    std::thread([&] { result = SendMessage(gone, kAsk, 1, 0); }).join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(PostMessage(gone, kAsk, 1, 0));
    EXPECT_EQ(SendMessage(gone, kAsk, 1, 0), 0);
}

TEST_F(WinTest, SendWaitingWhenItsWindowIsDestroyedReturnsZero)
{
    AnsweringWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 50, 50)));
    std::atomic<bool> sending{false};
    std::atomic<LRESULT> result{-1};
    std::thread worker([&] {
        sending = true;
        result = SendMessage(wnd.m_hWnd, kAsk, 1, 0);
    });
    while (!sending)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    wnd.DestroyWindow();
    worker.join();
    // Either the send was already queued and is answered 0, or it found no window.
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(wnd.answered, 0);
}

// A window's WM_DESTROY handler may wait for a thread that sends to the window (a game module's
// close joins its threads): from the start of its destruction the sends of other threads return 0
// at once, or the handler and the thread would wait for each other for good.
TEST_F(WinTest, SendsFromOtherThreadsAreRefusedOnceTheWindowsDestructionBegins)
{
    AnsweringWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 50, 50)));
    const HWND hwnd = wnd.m_hWnd;
    std::atomic<bool> sending{false};
    std::atomic<bool> done{false};
    std::atomic<LRESULT> result{-1};
    std::thread worker;
    bool endedInTime = false;
    const auto answer = wnd.handler;
    wnd.handler = [&](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_DESTROY) {
            worker = std::thread([&] {
                sending = true;
                result = SendMessage(hwnd, kAsk, 1, 0);
                done = true;
            });
            endedInTime = WaitUntil([&] { return done.load(); }, kEventDeadlineMs, 1);
        }
        return answer(message, wParam, lParam);
    };
    wnd.DestroyWindow();
    worker.join();
    EXPECT_TRUE(endedInTime);
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(wnd.answered, 0);
}

TEST_F(WinTest, PostedMessagesArriveInOrder)
{
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 50, 50)));
    constexpr int kCount = 200;
    std::thread worker([&] {
        for (int i = 0; i < kCount; ++i)
            EXPECT_TRUE(PostMessage(wnd.m_hWnd, WM_USER + 1, static_cast<WPARAM>(i), 0));
    });
    for (int i = 0; i < kCount; ++i)
        PostMessage(wnd.m_hWnd, WM_USER + 2, static_cast<WPARAM>(i), 0);
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return wnd.Count(WM_USER + 1) + wnd.Count(WM_USER + 2) == 2 * kCount; }));
    for (UINT message : {WM_USER + 1, WM_USER + 2}) {
        auto entries = wnd.Only({message});
        for (int i = 0; i < kCount; ++i)
            EXPECT_EQ(entries[i].wParam, static_cast<WPARAM>(i));
    }
}

TEST_F(WinTest, AHandOverReturnsAtOnceAndRunsInItsPlaceAmongTheSends)
{
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 50, 50)));
    std::vector<std::string> order;  // the UI thread's
    wnd.handler = [&](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != kAsk)
            return std::nullopt;
        order.push_back("send");
        return 1;
    };
    std::atomic<bool> handedOver{false};
    std::thread worker([&] {
        EXPECT_TRUE(SendNotifyWork(wnd.m_hWnd, [&] { order.push_back("first"); }));
        handedOver = true;
        EXPECT_EQ(SendMessage(wnd.m_hWnd, kAsk, 0, 0), 1);
        EXPECT_TRUE(SendNotifyWork(wnd.m_hWnd, [&] { order.push_back("last"); }));
    });
    // The UI thread serves nothing yet: the worker did not wait for it.
    EXPECT_TRUE(WaitUntil([&] { return handedOver.load(); }, kEventDeadlineMs, 1));
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(PumpUntil([&] { return order.size() == 3; }));
    worker.join();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "send", "last"}));
}

TEST_F(WinTest, SendsQueuedBeforeAHandOverOpensABoxAreServedInsideIt)
{
    AnsweringWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 50, 50)));
    std::atomic<LRESULT> answer{-1};
    std::atomic<bool> queued{false};
    // Both are queued before the UI thread looks: the box's loop must serve the send.
    std::thread worker([&] {
        SendNotifyWork(wnd.m_hWnd, [] { MessageBox(nullptr, "box", "box", MB_OK); });
        queued = true;
        answer = SendMessage(wnd.m_hWnd, kAsk, 2, 0);
    });
    while (!queued)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the send is queued too
    bool answeredInBox = false;
    EventDeadline limit(20000);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        answeredInBox = answer == 3;
        if (answeredInBox || limit.Passed())
            box->button(QMessageBox::Ok)->click();
    });
    poll.start(5);
    ASSERT_TRUE(PumpUntil([&] { return answer != -1; }, 30000));
    worker.join();
    EXPECT_TRUE(answeredInBox);
}

TEST_F(WinTest, AHandOverToAWindowDestroyedFirstIsDroppedUnrun)
{
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 50, 50)));
    const HWND hwnd = wnd.m_hWnd;
    auto record = std::make_shared<int>(0);
    bool ran = false;
    std::thread([&] { EXPECT_TRUE(SendNotifyWork(hwnd, [&ran, record] { ran = true; })); }).join();
    wnd.DestroyWindow();
    EXPECT_EQ(record.use_count(), 1) << "the work and its copy went with the window";
    EXPECT_FALSE(ran);
    std::thread([&] { EXPECT_FALSE(SendNotifyWork(hwnd, [] {})); }).join();
}

TEST_F(WinTest, RunOnUiThreadReturnsTheResult)
{
    std::atomic<LRESULT> result{-1};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = RunOnUiThread([] { return static_cast<LRESULT>(IsUiThread() ? 5 : 6); });
        done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(result.load(), 5);
}

TEST_F(WinTest, SendIsServedInsideTheHandlerOfAnotherSend)
{
    // The first worker's handler runs a modal dialog; a second worker's send is served in it.
    AnsweringWnd inner;
    ASSERT_TRUE(inner.CreateTop(CRect(0, 0, 50, 50)));
    std::unique_ptr<SendingThread> second;
    CRecorderWnd outer;
    ASSERT_TRUE(outer.CreateTop(CRect(0, 0, 50, 50)));
    outer.handler = [&](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != kAsk)
            return std::nullopt;
        CModalDialog dialog;
        QTimer poll;
        EventDeadline limit(20000);
        dialog.onInit = [&] { second = std::make_unique<SendingThread>(inner.m_hWnd, 1); };
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if ((second && second->done) || limit.Passed())
                dialog.EndDialog(IDOK);
        });
        poll.start(5);
        dialog.DoModal();
        return 99;
    };
    SendingThread first(outer.m_hWnd, 0);
    ASSERT_TRUE(PumpUntil([&] { return first.done.load(); }));
    EXPECT_EQ(first.result.load(), 99);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->result.load(), 2);
}

TEST_F(WinTest, WaitOnUiThreadEndsWhileOtherThreadsKeepSending)
{
    // Three threads send without pause to a window whose handler takes a while, so one of them
    // is always queued. A foundation wait on the UI thread serves them between its slices and
    // must still see its event.
    AnsweringWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 50, 50)));
    std::atomic<int> served{0};
    auto answer = wnd.handler;
    wnd.handler = [&](UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kAsk) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++served;
        }
        return answer(message, wParam, lParam);
    };
    std::atomic<bool> stop{false};
    std::atomic<int> started{0};
    std::vector<std::thread> senders;
    for (int i = 0; i < 3; ++i)
        senders.emplace_back([&] {
            ++started;
            while (!stop)
                SendMessage(wnd.m_hWnd, kAsk, 1, 0);
        });
    while (started < 3)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The event is set once the wait has served some sends; past a generous limit the senders
    // are stopped, which ends even a wait that never looks at its event again.
    CManualEvent event;
    std::atomic<bool> waitEnded{false};
    std::atomic<bool> hadToStopSenders{false};
    std::thread helper([&] {
        EventDeadline limit(15000);
        while (!waitEnded && !limit.Passed()) {
            if (served >= 20)
                event.Set();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!waitEnded) {
            hadToStopSenders = true;
            stop = true;
        }
    });
    EXPECT_TRUE(event.Wait(60000));
    waitEnded = true;
    helper.join();
    EXPECT_FALSE(hadToStopSenders);
    // The window's end answers the senders still waiting; later sends return at once.
    stop = true;
    wnd.DestroyWindow();
    for (auto& sender : senders)
        sender.join();
}

TEST_F(WinTest, WindowObjectSendsFromAWorkerWhileTheWindowIsDestroyed)
{
    // The object's own SendMessage and PostMessage are used from other threads; the handle
    // they read is let go by the UI thread (ThreadSanitizer checks the pair).
    AnsweringWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 50, 50)));
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::thread worker([&] {
        while (!stop) {
            if (wnd.SendMessage(kAsk, 1, 0) == 2)
                ++answered;
            wnd.PostMessage(WM_USER + 7, 0, 0);
        }
    });
    ASSERT_TRUE(PumpUntil([&] { return answered >= 3; }));
    wnd.DestroyWindow();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop = true;
    worker.join();
    EXPECT_EQ(wnd.SendMessage(kAsk, 1, 0), 0);
}
