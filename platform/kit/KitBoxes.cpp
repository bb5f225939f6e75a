// The boxes scripts show, counted, and work kept back while one is open.
#include "UiKit.h"

#include "foundation/base/Log.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <deque>
#include <utility>

namespace {

// A program that is flooded keeps no more than this much work back; what comes past it is dropped
// with a log line.
constexpr size_t kMaxHeldWork = 256;

int g_openBoxes = 0;
bool g_drainPosted = false;
std::deque<std::function<void()>> g_held;

void Drain()
{
    g_drainPosted = false;
    while (g_openBoxes == 0 && !g_held.empty()) {
        std::function<void()> work = std::move(g_held.front());
        g_held.pop_front();
        work();
    }
}

// The held work runs from the event loop, once the code that showed the last box has returned.
void PostDrain()
{
    if (g_drainPosted || g_held.empty() || !QCoreApplication::instance())
        return;
    g_drainPosted = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &Drain, Qt::QueuedConnection);
}

}  // namespace

CKitBoxScope::CKitBoxScope()
{
    ++g_openBoxes;
}

CKitBoxScope::~CKitBoxScope()
{
    if (--g_openBoxes == 0)
        PostDrain();
}

bool KitIsBoxOpen()
{
    return g_openBoxes > 0;
}

void KitRunOutsideBoxes(std::function<void()> work)
{
    if (g_openBoxes == 0 && g_held.empty()) {
        work();
        return;
    }
    if (g_held.size() >= kMaxHeldWork) {
        Log(LOG_ERROR, "KitRunOutsideBoxes: too much work waits for a box to close; dropped");
        return;
    }
    g_held.push_back(std::move(work));
    if (g_openBoxes == 0)
        PostDrain();
}

void KitDropHeldWork()
{
    g_held.clear();
}
