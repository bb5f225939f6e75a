// The network-signal picture: five glyph levels, refreshed every 10 seconds by a ping on a worker thread.
#include "SignalCtrl.h"

#include "foundation/util/PingHost.h"
#include "platform/win/DC.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace {
CSignalCtrl::PingFunction& PingOverride()
{
    static CSignalCtrl::PingFunction ping;
    return ping;
}

// The echo goes out from this process where the system allows it: a ping program started every
// 10 seconds cost the idle lobby in a room more than everything else it did.
int32_t SystemPing(const std::string& host, int32_t* average)
{
    return MeasureRoundTrip(host.c_str(), average);
}

// The ping workers of every signal control. Finished ones are joined when the next starts; the
// rest when the program ends (a ping lasts at most about 10 seconds).
class CPingWorkers {
public:
    ~CPingWorkers()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (Worker& worker : m_workers)
            worker.thread.join();
    }
    void Start(std::function<void()> work)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto it = m_workers.begin(); it != m_workers.end();)
            if (*it->done) {
                it->thread.join();
                it = m_workers.erase(it);
            } else {
                ++it;
            }
        auto done = std::make_shared<std::atomic<bool>>(false);
        m_workers.push_back({std::thread([work = std::move(work), done] {
                                 work();
                                 *done = true;
                             }),
                             done});
    }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex m_lock;
    std::list<Worker> m_workers;
};

CPingWorkers& Workers()
{
    static CPingWorkers workers;
    return workers;
}
}  // namespace

CSignalCtrl::CSignalCtrl() = default;

CSignalCtrl::~CSignalCtrl()
{
    DestroyWindow();
}

BOOL CSignalCtrl::Create(CImage* strip, int glyphCount, const std::string& text, int spacing, int x, int y, int unused1,
                         int unused2, CWnd* parent)
{
    return CLevelCtrl::Create(strip, glyphCount, text, spacing, x, y, unused1, unused2, parent);
}

void CSignalCtrl::StartPing(const std::string& host)
{
    m_host = host;
    SetTimer(kTimer, 10000);
}

void CSignalCtrl::StopPing()
{
    KillTimer(kTimer);
    SetLevel(0);
}

void CSignalCtrl::SetLevel(int level)
{
    if (level >= 0 && level <= 4)
        m_text = std::string(1, static_cast<char>('0' + level));
}

int CSignalCtrl::LevelFromPing(int32_t understood, int32_t averageMs)
{
    if (!understood || averageMs < 0)
        return 0;
    if (averageMs < 50)
        return 4;
    if (averageMs < 100)
        return 3;
    if (averageMs < 200)
        return 2;
    return 1;
}

void CSignalCtrl::SetPingFunction(PingFunction ping)
{
    PingOverride() = std::move(ping);
}

// The worker gets copies of the host and the handle only.
void CSignalCtrl::StartWorker()
{
    PingFunction ping = PingOverride() ? PingOverride() : PingFunction(SystemPing);
    Workers().Start([ping = std::move(ping), host = m_host, hwnd = m_hWnd] {
        int32_t average = -1;
        const int32_t understood = ping(host, &average);
        ::PostMessage(hwnd, WM_SIGNAL_LEVEL, static_cast<WPARAM>(LevelFromPing(understood, average)), 0);
    });
}

void CSignalCtrl::Paint(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, 0xFEB252);
    DrawGlyphs(dc);
}

LRESULT CSignalCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kTimer) {
        StartWorker();
        return CLevelCtrl::WindowProc(message, wParam, lParam);
    }
    if (message == WM_SIGNAL_LEVEL) {
        SetLevel(static_cast<int>(static_cast<intptr_t>(wParam)));
        return 0;
    }
    return CLevelCtrl::WindowProc(message, wParam, lParam);
}
