// Sending and posting window messages, from the UI thread and from any other thread.
#include "Messaging.h"

#include "WindowHost.h"
#include "WindowRegistry.h"

#include "foundation/base/Diagnostics.h"
#include "foundation/base/WaitPump.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

// One send waiting for the UI thread: a message to a window, a piece of work, or a piece of work
// for a window that nobody waits for (a hand-over).
struct PendingSend {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    const std::function<LRESULT()>* work = nullptr;
    std::function<void()> handedOver;
    LRESULT result = 0;
    std::atomic<bool> done{false};  // set under g_lock, after result
};

struct PostedMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The queues live in this file and are guarded by g_lock; other threads only fill them and
// wake the UI thread through an event descriptor, so they never call into Qt.
// Lock order: g_lock, then the window table's lock (never the other way round).
// Never destroyed: a thread may still wait for an answer while the process exits (a lost display
// ends it with exit() on the UI thread), and destroying a condition with a waiter blocks for good.
std::mutex& g_lock = *new std::mutex;
std::condition_variable& g_answered = *new std::condition_variable;
std::deque<std::shared_ptr<PendingSend>>& g_queue = *new std::deque<std::shared_ptr<PendingSend>>;
std::deque<PostedMessage>& g_posted = *new std::deque<PostedMessage>;
// The sends whose handlers run on the UI thread now, innermost last (nested loops serve more).
std::vector<std::shared_ptr<PendingSend>>& g_inService = *new std::vector<std::shared_ptr<PendingSend>>;
// Windows being destroyed: sends from other threads are refused (RefuseSendsTo).
std::unordered_set<HWND>& g_refused = *new std::unordered_set<HWND>;
std::atomic<bool> g_shutDown{false};
std::atomic<bool> g_started{false};
std::thread::id g_uiThread;  // written once before g_started is set
std::atomic<int> g_wakeFd{-1};
QSocketNotifier* g_wakeNotifier = nullptr;  // UI thread; kept for the life of the process
bool g_wakeArmed = false;  // UI thread: a wake-up was written since OnWake last read the event
constexpr std::chrono::microseconds kAwakeWait{100};  // how long a sender waits awake for its answer

void WakeUiThread()
{
    int fd = g_wakeFd.load();
    if (fd < 0)
        return;
    uint64_t one = 1;
    // A full counter still wakes the UI thread, so a failed write loses nothing.
    [[maybe_unused]] ssize_t written = write(fd, &one, sizeof one);
}

// A handler may run a loop of its own (a modal dialog or box), which wakes only for a wake-up
// written after the one being served was read: whatever is still queued keeps one, so that loop
// serves it. UI thread, g_lock held.
void KeepWakeForQueued()
{
    if (!g_wakeArmed && (!g_queue.empty() || !g_posted.empty())) {
        WakeUiThread();
        g_wakeArmed = true;
    }
}

// served: the UI thread ran the send's handler (the innermost one in service).
void Answer(const std::shared_ptr<PendingSend>& send, LRESULT result, bool served = false)
{
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (served && !g_inService.empty() && g_inService.back() == send)
            g_inService.pop_back();
        send->result = result;
        send->done = true;
    }
    g_answered.notify_all();
}

// Queues the send behind those waiting; false when it cannot be served any more.
bool QueueForUiThread(const std::shared_ptr<PendingSend>& send)
{
    if (g_shutDown.load() || g_wakeFd.load() < 0)
        return false;
    // A window destroyed since the caller looked has already answered its queue: a send
    // queued now would wait for the next loop, so it is answered at once instead. So is a send to
    // a window whose destruction has begun: its handlers may be waiting for the sending thread.
    if (!send->work && (g_refused.count(send->hwnd) || !CWindowRegistry::Instance().Contains(send->hwnd)))
        return false;
    g_queue.push_back(send);
    WakeUiThread();
    return true;
}

LRESULT WaitForUiThread(std::shared_ptr<PendingSend> send)
{
    std::unique_lock<std::mutex> lock(g_lock);
    if (!QueueForUiThread(send))
        return 0;
    // The UI thread usually answers within microseconds of waking: waiting for that moment
    // awake saves the sender a sleep and a second wake-up on every hand-off.
    lock.unlock();
    const auto until = std::chrono::steady_clock::now() + kAwakeWait;
    while (!send->done.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    lock.lock();
    g_answered.wait(lock, [&] { return send->done.load(); });
    return send->result;
}

// Delivers the messages posted so far; later ones wait for the next wake-up, so a window
// that keeps posting to itself cannot hold the loop.
void DeliverPostedMessages()
{
    size_t count;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        count = g_posted.size();
    }
    for (size_t i = 0; i < count; ++i) {
        PostedMessage posted;
        {
            std::lock_guard<std::mutex> lock(g_lock);
            if (g_posted.empty())
                return;
            posted = g_posted.front();
            g_posted.pop_front();
            KeepWakeForQueued();
        }
        if (CWindowHost* host = CWindowRegistry::Instance().Find(posted.hwnd))
            host->DeliverPosted(posted.message, posted.wParam, posted.lParam);
    }
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_posted.empty())
        WakeUiThread();
}

void OnWake(int fd)
{
    uint64_t count = 0;
    [[maybe_unused]] ssize_t got = read(fd, &count, sizeof count);
    g_wakeArmed = false;
    PumpSentMessages();
    DeliverPostedMessages();
}

// The modal loops running on this thread, and the work put off until the last has ended.
thread_local int t_modalLoops = 0;
thread_local std::vector<std::function<void()>> t_afterModalLoops;

}  // namespace

CModalLoopScope::CModalLoopScope()
{
    ++t_modalLoops;
}

CModalLoopScope::~CModalLoopScope()
{
    if (--t_modalLoops > 0 || t_afterModalLoops.empty())
        return;
    std::vector<std::function<void()>> work;
    work.swap(t_afterModalLoops);
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    // Queued: it runs once control is back in an event loop, after the loop's opener returned.
    QMetaObject::invokeMethod(
        application,
        [work = std::move(work)] {
            for (const std::function<void()>& item : work)
                RunOutsideModalLoops(item);
        },
        Qt::QueuedConnection);
}

bool IsModalLoopRunning()
{
    return t_modalLoops > 0;
}

void RunOutsideModalLoops(std::function<void()> work)
{
    if (t_modalLoops > 0)
        t_afterModalLoops.push_back(std::move(work));
    else if (work)
        work();
}

bool IsUiThread()
{
    if (!g_started.load(std::memory_order_acquire))
        return false;
    return std::this_thread::get_id() == g_uiThread;
}

void AssertUiThread(const char* call)
{
    if (!g_started.load(std::memory_order_acquire) || std::this_thread::get_id() == g_uiThread)
        return;
    DiagnoseEnd((std::string("window layer: ") + call +
                 " is a UI-only call, made on a thread other than the UI thread (hand it over with SendMessage "
                 "or RunOnUiThread)\n")
                    .c_str());
    std::abort();
}

void StartMessaging()
{
    // The wake-up notifier needs the application's event dispatcher.
    if (g_started.load(std::memory_order_acquire) || !QCoreApplication::instance())
        return;
    g_uiThread = std::this_thread::get_id();
    int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd >= 0) {
        // The notifier lives as long as the process; every loop of the UI thread polls it.
        g_wakeNotifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        QObject::connect(g_wakeNotifier, &QSocketNotifier::activated, [fd] { OnWake(fd); });
        g_wakeFd.store(fd);
    }
    g_started.store(true, std::memory_order_release);
    SetWaitPump(&PumpSentMessages);
    // Whatever ends the process, no thread is left waiting for a UI thread that serves no more.
    std::atexit(&EndMessagingAtExit);
}

void BeginMessagingShutdown()
{
    std::deque<std::shared_ptr<PendingSend>> waiting;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_shutDown.store(true);
        waiting.swap(g_queue);
    }
    for (auto& send : waiting)
        Answer(send, 0);
}

void EndMessagingAtExit()
{
    BeginMessagingShutdown();
    // Only exit() on the UI thread itself cuts its handlers short for good: from another thread,
    // the UI thread may still finish them.
    if (!IsUiThread())
        return;
    std::vector<std::shared_ptr<PendingSend>> cutShort;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        cutShort.swap(g_inService);
    }
    for (auto& send : cutShort)
        Answer(send, 0);
}

bool IsMessagingShutDown()
{
    return g_shutDown.load();
}

void RefuseSendsTo(HWND hwnd)
{
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_refused.insert(hwnd);
    }
    AnswerSendsTo(hwnd);
}

void ForgetRefusedWindow(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_refused.erase(hwnd);
}

void AnswerSendsTo(HWND hwnd)
{
    std::deque<std::shared_ptr<PendingSend>> dropped;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        for (auto it = g_queue.begin(); it != g_queue.end();) {
            if (!(*it)->work && (*it)->hwnd == hwnd) {
                dropped.push_back(*it);
                it = g_queue.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& send : dropped)
        Answer(send, 0);
}

void PumpSentMessages()
{
    // Serves the sends queued so far: threads that send again at once would otherwise keep
    // the caller here for good (a wait on the UI thread would never look at its event again).
    // Each later send has written its own wake-up, so none is left behind; those queued already
    // keep one while a handler runs (KeepWakeForQueued).
    size_t count;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        count = g_queue.size();
    }
    for (; count > 0; --count) {
        std::shared_ptr<PendingSend> send;
        {
            std::lock_guard<std::mutex> lock(g_lock);
            if (g_queue.empty())
                return;
            send = g_queue.front();
            g_queue.pop_front();
            g_inService.push_back(send);
            KeepWakeForQueued();
        }
        LRESULT result = 0;
        if (send->work) {
            result = (*send->work)();
        } else if (send->handedOver) {
            if (CWindowRegistry::Instance().Contains(send->hwnd))
                send->handedOver();
        } else if (CWindowHost* host = CWindowRegistry::Instance().Find(send->hwnd)) {
            result = host->Dispatch(send->message, send->wParam, send->lParam);
        }
        Answer(send, result, true);
    }
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsUiThread()) {
        CWindowHost* host = CWindowRegistry::Instance().Find(hwnd);
        return host ? host->Dispatch(message, wParam, lParam) : 0;
    }
    if (!CWindowRegistry::Instance().Contains(hwnd))
        return 0;
    auto send = std::make_shared<PendingSend>();
    send->hwnd = hwnd;
    send->message = message;
    send->wParam = wParam;
    send->lParam = lParam;
    return WaitForUiThread(send);
}

LRESULT RunOnUiThread(const std::function<LRESULT()>& work)
{
    if (IsUiThread())
        return work();
    auto send = std::make_shared<PendingSend>();
    send->work = &work;
    return WaitForUiThread(send);
}

BOOL SendNotifyWork(HWND hwnd, std::function<void()> work)
{
    if (IsUiThread()) {
        if (!CWindowRegistry::Instance().Contains(hwnd))
            return FALSE;
        work();
        return TRUE;
    }
    auto send = std::make_shared<PendingSend>();
    send->hwnd = hwnd;
    send->handedOver = std::move(work);
    std::lock_guard<std::mutex> lock(g_lock);
    return QueueForUiThread(send) ? TRUE : FALSE;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!CWindowRegistry::Instance().Contains(hwnd))
        return FALSE;
    std::lock_guard<std::mutex> lock(g_lock);
    // A queue that holds messages already has its wake-up on the way (the UI thread wakes
    // itself again while any are left), so only the first message needs one.
    const bool wake = g_posted.empty();
    g_posted.push_back(PostedMessage{hwnd, message, wParam, lParam});
    if (wake)
        WakeUiThread();
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    // Begun here, not from the application's aboutToQuit: Qt emits that only from
    // QCoreApplication::exec, which the programs never run (their loops are the main window's).
    BeginMessagingShutdown();
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

BOOL IsWindow(HWND hwnd)
{
    return hwnd && CWindowRegistry::Instance().Contains(hwnd) ? TRUE : FALSE;
}
