// Window icons: a picture file or one of the program's icon resources as the icon of a window.
#include "WindowIcon.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "GbkText.h"
#include "WindowHost.h"
#include "Wnd.h"

// Gives windows their icons by two routes. SetWindowIconFile sets a loaded picture straight on the
// top-level widget and leaves m_icons alone. SetIcon and GetIcon send a message instead, and
// DefaultIconMessage, where the window leaves it to the default, stores or reads the slot. A later
// WM_SETICON on the same top-level window replaces the picture from the file.
BOOL SetWindowIconFile(HWND hwnd, const char* path)
{
    AssertUiThread("SetWindowIconFile");
    CWnd* wnd = CWnd::FromHandle(hwnd);
    QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
    if (!widget || !path)
        return FALSE;
    QImage image;
    if (!image.load(FromGbk(path)))
        return FALSE;
    widget->window()->setWindowIcon(QIcon(QPixmap::fromImage(image)));
    return TRUE;
}

HICON LoadIconResource(UINT id)
{
    return CreateIconFromImage(QImage(QString(":/icons/%1.png").arg(id)));
}

HICON CWnd::SetIcon(HICON icon, BOOL big)
{
    const WPARAM which = big ? ICON_BIG : ICON_SMALL;
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, which, reinterpret_cast<LPARAM>(icon)));
}

HICON CWnd::GetIcon(BOOL big) const
{
    return reinterpret_cast<HICON>(SendMessage(WM_GETICON, big ? ICON_BIG : ICON_SMALL));
}

LRESULT CWindowHost::DefaultIconMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // wParam is unsigned, so this one test keeps the index to the two slots, 0 and 1.
    if (wParam > ICON_BIG)
        return 0;
    HICON& slot = m_icons[wParam];
    if (message == WM_GETICON)
        return reinterpret_cast<LRESULT>(slot);
    HICON previous = slot;
    slot = reinterpret_cast<HICON>(lParam);
    if (isWindow()) {
        HICON shown = m_icons[ICON_BIG] ? m_icons[ICON_BIG] : m_icons[ICON_SMALL];
        setWindowIcon(shown ? QIcon(QPixmap::fromImage(shown->image)) : QIcon());
    }
    return reinterpret_cast<LRESULT>(previous);
}
