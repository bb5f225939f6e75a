// Brings pipe events from the pipe's worker thread to the owner's UI thread as window messages.
#include "MsgDispatcher.h"

#include <new>

namespace {
// The window layer does not name this style; the dispatcher window never shows anyway.
constexpr DWORD kOverlappedWindow = 0x00CF0000;
}  // namespace

CMsgDispatcher::CMsgDispatcher(IMsgDispatchOwner* owner) : m_owner(owner), m_wnd(this) {}

CMsgDispatcher::~CMsgDispatcher()
{
    Destroy();
}

bool CMsgDispatcher::Create(const char* title)
{
    if (GetSafeHwnd())
        return false;
    const RECT none{0, 0, 0, 0};
    if (!m_wnd.CreateEx(0, "MsgDispatcherWnd", title, kOverlappedWindow, none, nullptr, 0))
        return false;
    m_wnd.ShowWindow(SW_HIDE);
    std::lock_guard<std::mutex> lock(m_lock);
    m_hWnd = m_wnd.GetSafeHwnd();
    return true;
}

void CMsgDispatcher::Destroy()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_hWnd = nullptr;
    }
    if (m_wnd.GetSafeHwnd())
        m_wnd.DestroyWindow();
    // Messages still queued for the window are dropped with it; their bodies go here.
    std::unordered_set<std::string*> lost;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        lost.swap(m_bodies);
        // The counts follow one window: what it lost never arrives, so a new window starts at 0.
        m_posted = 0;
        m_arrived = 0;
        m_dropUpTo = 0;
    }
    for (std::string* body : lost)
        delete body;
}

HWND CMsgDispatcher::GetSafeHwnd() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_hWnd;
}

bool CMsgDispatcher::Post(UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_hWnd || !::PostMessage(m_hWnd, message, wParam, lParam))
        return false;
    ++m_posted;
    return true;
}

bool CMsgDispatcher::PostPipeMessage(const void* data, uint32_t length)
{
    auto* body = new (std::nothrow) std::string(static_cast<const char*>(data), length);
    if (!body)
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_hWnd) {
        m_bodies.insert(body);
        if (::PostMessage(m_hWnd, WM_PIPE_MESSAGE, reinterpret_cast<WPARAM>(body), length)) {
            ++m_posted;
            return true;
        }
        m_bodies.erase(body);
    }
    delete body;
    return false;
}

bool CMsgDispatcher::PostHello(uint32_t processId)
{
    return Post(WM_PIPE_HELLO, processId, 0);
}

bool CMsgDispatcher::PostClosed(int error)
{
    return Post(WM_PIPE_CLOSED, static_cast<WPARAM>(static_cast<uint32_t>(error)), 0);
}

std::unique_ptr<std::string> CMsgDispatcher::TakePipeMessage(WPARAM wParam)
{
    return std::unique_ptr<std::string>(reinterpret_cast<std::string*>(wParam));
}

void CMsgDispatcher::DropQueued()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_dropUpTo = m_posted;
}

void CMsgDispatcher::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    bool dropped = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A body is handed over once, and only one this dispatcher posted.
        if (message == WM_PIPE_MESSAGE && m_bodies.erase(reinterpret_cast<std::string*>(wParam)) == 0)
            return;
        dropped = ++m_arrived <= m_dropUpTo;
    }
    if (m_owner && !dropped)
        m_owner->OnDispatch(message, wParam, lParam);
    else if (message == WM_PIPE_MESSAGE)
        TakePipeMessage(wParam);
}
