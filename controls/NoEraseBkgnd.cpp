// The WM_ERASEBKGND answer of windows that paint their whole background themselves.
#include "NoEraseBkgnd.h"

BOOL NoEraseBkgnd(CDC*)
{
    return TRUE;
}
