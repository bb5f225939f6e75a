// The hover and leave request the lobby's controls make on their first mouse move of a visit.
#include "HoverTracking.h"

#include "platform/win/Wnd.h"

BOOL TrackHoverAndLeave(HWND hwnd)
{
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, hwnd, 1};
    return ::TrackMouseEvent(&track);
}
