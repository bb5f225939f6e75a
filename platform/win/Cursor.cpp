// Cursors: the system shapes the windows use, set while the mouse is over a window.
#include "Cursor.h"

#include "Messaging.h"
#include "WindowHost.h"

namespace {
HCURSOR g_current = nullptr;

Qt::CursorShape ShapeOf(HCURSOR cursor)
{
    switch (reinterpret_cast<uintptr_t>(cursor)) {
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32644: return Qt::SplitHCursor;
    case 32645: return Qt::SplitVCursor;
    case 32646: return Qt::SizeAllCursor;
    case 32649: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
    }
}
}  // namespace

HCURSOR LoadCursor(void*, const char* id)
{
    switch (reinterpret_cast<uintptr_t>(id)) {
    case 32512: case 32513: case 32514: case 32644: case 32645: case 32646: case 32649:
        return reinterpret_cast<HCURSOR>(const_cast<char*>(id));
    default:
        return nullptr;
    }
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR old = g_current;
    g_current = cursor;
    if (CWindowHost* host = CursorHost()) {
        if (cursor)
            host->setCursor(ShapeOf(cursor));
        else
            host->setCursor(Qt::BlankCursor);
    }
    return old;
}

namespace {
bool g_clipped = false;
RECT g_clip{};
}  // namespace

BOOL ClipCursor(const RECT* rect)
{
    AssertUiThread("ClipCursor");
    g_clipped = rect != nullptr;
    if (rect)
        g_clip = *rect;
    return TRUE;
}

BOOL GetClipCursor(RECT* rect)
{
    AssertUiThread("GetClipCursor");
    if (g_clipped && rect)
        *rect = g_clip;
    return g_clipped ? TRUE : FALSE;
}
