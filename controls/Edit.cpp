// A single-line edit box window on a Qt line edit.
#include "Edit.h"

#include "platform/win/DC.h"
#include "platform/win/GbkText.h"
#include "platform/win/GdiHandles.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <cstring>

namespace {
// Maps a Qt key to its virtual key code, or 0 for a key the window is not told about. Letters and
// digits need no table, since Qt and Windows both number them by their upper-case ASCII codes.
UINT VirtualKeyOf(int key)
{
    switch (key) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    default:
        if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
            return static_cast<UINT>(key);
        return 0;
    }
}
}  // namespace

// Routes the line edit's keys, mouse moves, paints and menu requests through the window.
class CEdit::CInputFilter : public QObject {
public:
    explicit CInputFilter(CEdit* edit) : m_owner(edit) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            // True eats the key, so the line edit never sees it.
            return m_owner->FilterKey(key->key(), event->type() == QEvent::KeyRelease);
        }
        case QEvent::MouseMove:
            // The window gets a copy of the move, and false lets the line edit go on with its own,
            // for example to extend a selection.
            m_owner->ForwardMouse(event);
            return false;
        case QEvent::Paint:
            // The colours are asked for just before each paint, so a change in the parent's answer
            // shows without a separate notice.
            m_owner->UpdateColors();
            return false;
        case QEvent::ContextMenu: {
            auto* menu = static_cast<QContextMenuEvent*>(event);
            // CEdit's own DefWindowProc answers 1, which makes this false and lets the line edit
            // open its menu.
            QPoint screen = menu->globalPos();
            // A handled WM_CONTEXTMENU (answer 0 from a class that has its own) shows nothing.
            return m_owner->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_owner->m_hWnd),
                                        MAKELPARAM(screen.x(), screen.y())) == 0;
        }
        default:
            return false;
        }
    }

private:
    CEdit* m_owner;
};

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The window is created hidden whatever the style says, and shown at the end only if
    // WS_VISIBLE was asked for, so it never appears without its line edit.
    if (!CWnd::Create("Edit", "", (style | WS_CHILD) & ~WS_VISIBLE, rect, parent, id))
        return FALSE;
    QWidget* host = GetWidget();
    m_edit = new QLineEdit(host);
    m_edit->setFrame(false);
    m_edit->setGeometry(0, 0, host->width(), host->height());
    m_edit->setMouseTracking(true);
    m_edit->setEchoMode((style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
    m_edit->setReadOnly((style & ES_READONLY) != 0);
    m_filter = new CInputFilter(this);
    // As a child of the line edit the filter is deleted together with it, so nothing here has to
    // delete it.
    m_filter->setParent(m_edit);
    m_edit->installEventFilter(m_filter);
    host->setFocusPolicy(Qt::StrongFocus);
    // Focus given to the window lands in the line edit, where the typing happens.
    host->setFocusProxy(m_edit);
    m_edit->show();
    if (style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

LRESULT CEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        // A size message can come before Create has made the line edit or after WM_DESTROY has
        // dropped it. Create therefore sets the first geometry itself.
        if (m_edit)
            m_edit->setGeometry(0, 0, LOWORD(static_cast<uintptr_t>(lParam)),
                                HIWORD(static_cast<uintptr_t>(lParam)));
        break;
    case WM_SETTEXT:
        if (m_edit)
            m_edit->setText(FromGbk(reinterpret_cast<const char*>(lParam)));
        return TRUE;
    case WM_GETTEXTLENGTH:
        // The length counts GBK bytes, not characters: two Chinese characters give 4. It matches
        // what WM_GETTEXT copies.
        return m_edit ? static_cast<LRESULT>(ToGbk(m_edit->text()).size()) : 0;
    case WM_GETTEXT: {
        if (!m_edit || wParam == 0 || !lParam)
            return 0;
        std::string text = ToGbk(m_edit->text());
        // One byte of the buffer is kept for the closing zero: with wParam 5, at most 4 bytes of
        // text are copied, and the answer is the count without the zero.
        size_t n = std::min<size_t>(text.size(), wParam - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_CONTEXTMENU:
        return 1;  // the line edit shows its own menu
    case WM_DESTROY:
        // The line edit goes with the window's widget; it no longer reaches this object.
        if (m_edit)
            m_edit->removeEventFilter(m_filter);
        // From here on the text messages find no line edit: the length and the text read as 0, and
        // a new size or text is ignored.
        m_edit = nullptr;
        break;
    default:
        break;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

// Asks the parent for the colours as a Windows edit box does: WM_CTLCOLOREDIT goes out with a
// scratch DC, the handler sets the text colour on that DC and returns the background brush, and
// both are carried over to the Qt palette.
void CEdit::UpdateColors()
{
    CWnd* parent = GetParent();
    if (!m_edit || !parent)
        return;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // Black stays in force when the handler sets no text colour.
    dc.SetTextColor(RGB(0, 0, 0));
    auto* brush = reinterpret_cast<HBRUSH>(parent->SendMessage(
        WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(&dc), reinterpret_cast<LPARAM>(m_hWnd)));
    const QColor text(ColorToRgb(dc.GetTextColor()));
    // No brush, or a hollow one, gives a white background.
    const QColor base(brush && !brush->hollow ? ColorToRgb(brush->color) : qRgb(255, 255, 255));
    QPalette palette = m_edit->palette();
    // Setting a palette causes another paint, which would call this again, so unchanged colours
    // must end here.
    if (palette.color(QPalette::Text) == text && palette.color(QPalette::Base) == base)
        return;
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Base, base);
    m_edit->setPalette(palette);
}

// Offers the key to PreTranslateMessage of this window and its parents, then sends it to the
// window procedure. True means the key was used up and must not reach the line edit.
bool CEdit::FilterKey(int key, bool release)
{
    UINT vk = VirtualKeyOf(key);
    QWidget* host = GetWidget();
    if (!vk || !host)
        return false;
    // The lParam follows the Windows layout: repeat count 1 in the low bits, and for a release
    // also the two top bits, previously down and now going up.
    MSG msg{m_hWnd, release ? WM_KEYUP : WM_KEYDOWN, vk, release ? static_cast<LPARAM>(0xC0000001u) : 1,
            {QCursor::pos().x(), QCursor::pos().y()}};
    // Walks from this window to its dialog, as the message loop does before dispatching.
    for (CWnd* wnd = this; wnd; wnd = wnd->GetParent()) {
        if (wnd->PreTranslateMessage(&msg))
            return true;
        // The first window without WS_CHILD is still offered the key, but nothing above it is, so
        // an owner window does not see keys typed in its dialog.
        if (!(wnd->GetStyle() & WS_CHILD))
            break;
    }
    // A handler may have closed the window while the key was offered. There is then nothing left
    // to send it to, and the key is consumed.
    if (!m_hWnd)
        return true;
    // The answer is not used: the line edit handles the key whatever the window procedure did with
    // it.
    SendMessage(msg.message, msg.wParam, msg.lParam);
    return false;
}

void CEdit::ForwardMouse(QEvent* event)
{
    auto* move = static_cast<QMouseEvent*>(event);
    QWidget* host = GetWidget();
    if (!host)
        return;
    // The position can be passed on unchanged because the line edit fills the window from (0, 0),
    // so both share one origin.
    QMouseEvent copy(QEvent::MouseMove, move->position(), move->scenePosition(),
                     move->globalPosition(), move->button(), move->buttons(), move->modifiers());
    QCoreApplication::sendEvent(host, &copy);
}
