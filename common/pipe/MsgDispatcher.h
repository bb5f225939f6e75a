// Brings pipe events from the pipe's worker thread to the owner's UI thread as window messages.
#pragma once

#include "MsgDispatchOwner.h"
#include "MsgDispatcherWnd.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

// wParam: a heap copy of one data body (take it with TakePipeMessage); lParam: its length.
constexpr UINT WM_PIPE_MESSAGE = 6365;
// wParam: the peer's process id.
constexpr UINT WM_PIPE_HELLO = 6366;
// wParam: the error code the channel reported.
constexpr UINT WM_PIPE_CLOSED = 6367;

// Create, Destroy and DropQueued run on the owner's UI thread; the Post operations are safe from
// any thread (m_lock guards the window handle, the bodies in flight and the counts). Bodies
// posted but never handed to the owner (the window went first) are freed by Destroy. Every pipe
// message of the window must be posted through this object, so that DropQueued can tell them.
class CMsgDispatcher {
public:
    explicit CMsgDispatcher(IMsgDispatchOwner* owner);
    ~CMsgDispatcher();
    CMsgDispatcher(const CMsgDispatcher&) = delete;
    CMsgDispatcher& operator=(const CMsgDispatcher&) = delete;

    // Creates the hidden window with the title; false when it cannot be made or exists.
    bool Create(const char* title);
    void Destroy();
    HWND GetSafeHwnd() const;

    // Posts a copy of the body as WM_PIPE_MESSAGE; false when the window is gone.
    bool PostPipeMessage(const void* data, uint32_t length);
    bool PostHello(uint32_t processId);
    bool PostClosed(int error);

    // Events posted so far and not yet handed over are dropped when they arrive: a channel the
    // owner has closed and replaced can leave a close event behind that is not the new one's.
    void DropQueued();

    // The owner's side of WM_PIPE_MESSAGE: takes the body posted in wParam.
    static std::unique_ptr<std::string> TakePipeMessage(WPARAM wParam);

private:
    friend class CMsgDispatcherWnd;
    // The window's pipe messages, passed on to the owner's dispatch.
    void Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    bool Post(UINT message, WPARAM wParam, LPARAM lParam);

    IMsgDispatchOwner* m_owner;
    CMsgDispatcherWnd m_wnd;
    mutable std::mutex m_lock;
    HWND m_hWnd = nullptr;  // guarded by m_lock
    std::unordered_set<std::string*> m_bodies;  // posted, not yet handed over; guarded by m_lock
    uint64_t m_posted = 0;  // events posted to the window; guarded by m_lock
    uint64_t m_arrived = 0;  // events that reached the window, in posting order; guarded by m_lock
    uint64_t m_dropUpTo = 0;  // events up to this count are dropped; guarded by m_lock
};
