// Screen facts: size, logical resolution, work area and the system metrics the windows use.
#include "Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <optional>

namespace {
// Answers the window code's questions about the display from Qt's primary screen, asked afresh at
// each call, with fixed numbers for the classic metrics. The one state is this override:
// SetWorkAreaOverride fills or empties it, and while it is filled GetWorkArea, GetWorkAreaAt and
// SystemParametersInfo give it back, whatever the point. Screen size and resolution ignore it.
std::optional<CRect> g_workArea;

QScreen* Primary()
{
    // Null without a GUI application object, so the queries fall back to 0, 96 or an empty
    // rectangle.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}
}  // namespace

int GetScreenWidth()
{
    QScreen* screen = Primary();
    return screen ? screen->geometry().width() : 0;
}

int GetScreenHeight()
{
    QScreen* screen = Primary();
    return screen ? screen->geometry().height() : 0;
}

int GetScreenLogicalDpi()
{
    QScreen* screen = Primary();
    return screen ? static_cast<int>(screen->logicalDotsPerInchY()) : 96;
}

CRect GetWorkArea()
{
    if (g_workArea)
        return *g_workArea;
    QScreen* screen = Primary();
    if (!screen)
        return CRect();
    QRect r = screen->availableGeometry();
    // The right and bottom edges are exclusive, while QRect::right() is left + width - 1: a screen
    // at 0 and 1920 wide gives 1920 here, not 1919.
    return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

CRect GetWorkAreaAt(POINT point)
{
    if (g_workArea || !Primary())
        return GetWorkArea();
    QScreen* screen = QGuiApplication::screenAt(QPoint(point.x, point.y));
    if (!screen)
        return GetWorkArea();
    QRect r = screen->availableGeometry();
    return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

void SetWorkAreaOverride(const RECT* area)
{
    if (area)
        g_workArea = CRect(*area);
    else
        g_workArea.reset();
}

int GetSystemMetrics(int index)
{
    // The values of the classic Windows look, which the skins were drawn for.
    switch (index) {
    case SM_CXSCREEN:
        return GetScreenWidth();
    case SM_CYSCREEN:
        return GetScreenHeight();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 17;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 13;
    default:
        return 0;
    }
}

BOOL SystemParametersInfo(UINT action, UINT, void* value, UINT)
{
    if (action != SPI_GETWORKAREA || !value)
        return FALSE;
    *static_cast<RECT*>(value) = GetWorkArea();
    return TRUE;
}
