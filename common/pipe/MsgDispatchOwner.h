// The object a dispatcher window hands the pipe events to, on its UI thread.
#pragma once

#include "platform/win/WinDefs.h"

// Called on the UI thread that created the dispatcher window, one message at a time, in the
// order the events were posted. For WM_PIPE_MESSAGE the owner takes the body with
// CMsgDispatcher::TakePipeMessage and frees it.
class IMsgDispatchOwner {
public:
    virtual LRESULT OnDispatch(UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~IMsgDispatchOwner() = default;
};
