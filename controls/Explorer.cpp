// The window hosting a web page: the browser control of the window layer's dialogs and panels.
#include "Explorer.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

// The page's widgets get their mouse input from Qt directly: the right double click passes
// through PreTranslateMessage here first, as the window's own input would.
class CExplorer::CInputFilter : public QObject {
public:
    explicit CInputFilter(CExplorer* owner) : m_owner(owner) {}

    // Puts the filter on the object and, recursively, on the widgets below it. Watching an object
    // twice does no harm, because Qt then only moves the filter to the front.
    void Watch(QObject* object)
    {
        object->installEventFilter(this);
        for (QObject* child : object->children())
            if (child->isWidgetType())
                Watch(child);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A page may create widgets after Create has run, so newcomers are watched as they appear.
        // The event itself is not consumed.
        if (event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType())
                Watch(child);
        }
        if (event->type() != QEvent::MouseButtonDblClick)
            return QObject::eventFilter(watched, event);
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::RightButton)
            return false;
        // The click may land in any nested widget with its own origin, so the point goes through
        // screen coordinates to those of this window.
        const QPoint global = mouse->globalPosition().toPoint();
        CPoint client(global.x(), global.y());
        m_owner->ScreenToClient(&client);
        MSG msg{m_owner->m_hWnd, WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(client.x, client.y),
                POINT{global.x(), global.y()}};
        // The TRUE that PreTranslateMessage gives for this message is what keeps the click from
        // the page.
        return m_owner->PreTranslateMessage(&msg) != FALSE;
    }

private:
    CExplorer* m_owner;
};

CExplorer::CExplorer() = default;

CExplorer::~CExplorer()
{
    // Destroying the window here lets WM_DESTROY still reach this class's WindowProc, which
    // releases the view.
    DestroyWindow();
}

BOOL CExplorer::Create(const char*, const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*)
{
    if (!CWnd::Create(nullptr, windowName, style, rect, parent, id))
        return FALSE;
    m_view = CreateBrowserView(GetWidget());
    // A view may have no widget; the window then stays empty and there is nothing to watch or to
    // focus.
    if (QWidget* page = m_view->Widget()) {
        m_filter = std::make_unique<CInputFilter>(this);
        m_filter->Watch(page);
        GetWidget()->setFocusProxy(page);
        page->show();
    }
    // Size messages sent while the window was being created found no view yet, so the page is
    // fitted once by hand.
    FitPage();
    return TRUE;
}

bool CExplorer::Navigate(const char* address)
{
    // A null address is treated as the empty page.
    return m_view && m_view->Navigate(address ? address : "");
}

BOOL CExplorer::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_RBUTTONDBLCLK)
        return TRUE;
    return CWnd::PreTranslateMessage(msg);
}

LRESULT CExplorer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base class goes first, so that FitPage reads the new client size, and the view is
    // released only after the base has handled the destruction.
    const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE)
        FitPage();
    else if (message == WM_DESTROY)
        m_view.reset();
    return result;
}

void CExplorer::FitPage()
{
    QWidget* page = m_view ? m_view->Widget() : nullptr;
    if (!page)
        return;
    CRect client;
    GetClientRect(&client);
    page->setGeometry(client.left, client.top, client.Width(), client.Height());
}
