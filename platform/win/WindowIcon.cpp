// Window icons: the picture of an .ico file as the icon of a window.
#include "WindowIcon.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "GbkText.h"
#include "Wnd.h"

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
