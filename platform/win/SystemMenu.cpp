// The system menu of a top-level window: its items, how it opens and what its commands do.
#include "SystemMenu.h"

#include "Menu.h"
#include "WindowHost.h"
#include "Wnd.h"

#include <QApplication>
#include <QKeyEvent>

CMenu* CWnd::GetSystemMenu(BOOL revert) const
{
    CWindowHost* host = Host();
    if (!host || !host->isWindow())
        return nullptr;
    if (revert) {
        host->m_systemMenu.reset();
        return nullptr;
    }
    if (!host->m_systemMenu) {
        auto menu = std::make_unique<CMenu>();
        if (!menu->CreatePopupMenu())
            return nullptr;
        menu->AppendMenu(MF_STRING, SC_CLOSE, "关闭(&C)\tAlt+F4");
        host->m_systemMenu = std::move(menu);
    }
    return host->m_systemMenu.get();
}

namespace {

// The application's widget that is the object, or null. Looked up among the widgets, not asked
// of the object: an event filter sees every object's events, those of objects being destroyed and
// of objects of libraries built without run-time type information among them.
QWidget* WidgetOf(const QObject* object)
{
    for (QWidget* widget : QApplication::allWidgets())
        if (widget == object)
            return widget;
    return nullptr;
}

// Alt+Space in any widget of a top-level window with a system menu opens the menu. Seen before
// the widget gets the key (a focused button would take the space as a press), also when the
// window is not the active one (a key sent to it). Only that key's object is looked at.
class CSystemMenuKey : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Space || (key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier ||
            key->isAutoRepeat())
            return false;
        QWidget* widget = WidgetOf(watched);
        if (!widget)
            return false;
        auto* host = dynamic_cast<CWindowHost*>(widget->window());
        if (!host || !host->m_hWnd || !(host->m_style & WS_SYSMENU))
            return false;
        host->Dispatch(WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE);
        return true;
    }
};

}  // namespace

void WatchSystemMenuKey()
{
    static CSystemMenuKey* watcher = [] {
        auto* made = new CSystemMenuKey;
        QCoreApplication::instance()->installEventFilter(made);
        return made;
    }();
    (void)watcher;
}

bool CWindowHost::RightClickOpensSystemMenu() const
{
    return isWindow() && !parentWidget() && (m_style & WS_SYSMENU) && (m_style & WS_CAPTION) != WS_CAPTION;
}

void CWindowHost::TrackSystemMenu(QPoint screen)
{
    if (!isWindow() || !(m_style & WS_SYSMENU))
        return;
    CWnd* wnd = CWnd::FromHandle(m_hWnd);
    CMenu* menu = wnd ? wnd->GetSystemMenu(FALSE) : nullptr;
    if (!menu)
        return;
    const HWND self = m_hWnd;
    const UINT id = static_cast<UINT>(
        ::TrackPopupMenu(menu->m_hMenu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x(), screen.y(), 0, self, nullptr));
    if (id != 0)
        ::PostMessage(self, WM_SYSCOMMAND, id, MAKELPARAM(screen.x(), screen.y()));
}

LRESULT CWindowHost::DefaultSysCommand(WPARAM wParam, LPARAM lParam)
{
    switch (wParam & 0xFFF0) {
    case SC_KEYMENU:
        if (lParam == VK_SPACE)
            TrackSystemMenu(mapToGlobal(QPoint(0, 0)));
        return 0;
    case SC_CLOSE:
        Dispatch(WM_CLOSE, 0, 0);
        return 0;
    default:
        return 0;
    }
}
