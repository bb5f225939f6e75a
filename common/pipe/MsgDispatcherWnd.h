// The hidden window of a message dispatcher: hands the pipe messages it receives to the dispatcher.
#pragma once

#include "platform/win/Wnd.h"

class CMsgDispatcher;

// UI thread only, as every window.
class CMsgDispatcherWnd : public CWnd {
public:
    explicit CMsgDispatcherWnd(CMsgDispatcher* dispatcher) : m_dispatcher(dispatcher) {}

    // The window procedure: the pipe messages go to the dispatcher, then every message to the
    // default procedure.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CMsgDispatcher* m_dispatcher;  // stands for the window's "MsgDispatchPtr" property
};
