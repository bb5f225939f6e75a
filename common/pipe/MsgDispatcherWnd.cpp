// The hidden window of a message dispatcher: hands the pipe messages it receives to the dispatcher.
#include "MsgDispatcherWnd.h"

#include "MsgDispatcher.h"

LRESULT CMsgDispatcherWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PIPE_MESSAGE || message == WM_PIPE_HELLO || message == WM_PIPE_CLOSED)
        m_dispatcher->Dispatch(message, wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
}
