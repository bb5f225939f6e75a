// An edit box window on a Qt line edit (one line) or plain-text edit (ES_MULTILINE).
#include "Edit.h"

#include "DC.h"
#include "GbkText.h"
#include "GdiHandles.h"
#include "WindowHost.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QValidator>
#include <cctype>
#include <cstring>

namespace {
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
            return m_owner->FilterKey(key->key(), key->modifiers(), event->type() == QEvent::KeyRelease);
        }
        case QEvent::MouseMove:
            m_owner->ForwardMouse(event);
            return false;
        case QEvent::Paint:
            m_owner->UpdateColors();
            return false;
        case QEvent::ContextMenu: {
            auto* menu = static_cast<QContextMenuEvent*>(event);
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

// Keeps a line edit's text within the limit, as it is typed, pasted or composed.
class CEdit::CLimitValidator : public QValidator {
public:
    explicit CLimitValidator(CEdit* edit) : m_owner(edit) {}

    State validate(QString& input, int& pos) const override
    {
        if (m_owner->m_settingText || !m_owner->m_edit)
            return Acceptable;
        // The line edit has taken the change already: the text before it is the last one seen.
        input = m_owner->FitToLimit(m_owner->m_lastText, input, &pos);
        return Acceptable;
    }

private:
    CEdit* m_owner;
};

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CWnd::Create("Edit", "", (style | WS_CHILD) & ~WS_VISIBLE, rect, parent, id))
        return FALSE;
    QWidget* host = GetWidget();
    QWidget* input = nullptr;
    if (style & ES_MULTILINE) {
        m_lines = new QPlainTextEdit(host);
        m_lines->setFrameShape(QFrame::NoFrame);
        m_lines->setReadOnly((style & ES_READONLY) != 0);
        m_lines->setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap
                                                          : QPlainTextEdit::WidgetWidth);
        m_lines->setTabChangesFocus(true);
        QObject::connect(m_lines, &QPlainTextEdit::textChanged, m_lines, [this] { OnMultiLineChanged(); });
        input = m_lines;
    } else {
        m_edit = new QLineEdit(host);
        m_edit->setFrame(false);
        m_edit->setEchoMode((style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
        m_edit->setReadOnly((style & ES_READONLY) != 0);
        m_edit->setAlignment((style & ES_RIGHT) ? Qt::AlignRight
                             : (style & ES_CENTER) ? Qt::AlignHCenter
                                                   : Qt::AlignLeft);
        m_edit->setMaxLength(32767);
        auto* validator = new CLimitValidator(this);
        validator->setParent(m_edit);
        m_edit->setValidator(validator);
        QObject::connect(m_edit, &QLineEdit::textChanged, m_edit, [this](const QString& text) {
            m_lastText = text;
            Notify(EN_CHANGE);
        });
        input = m_edit;
    }
    input->setGeometry(0, 0, host->width(), host->height());
    input->setMouseTracking(true);
    m_filter = new CInputFilter(this);
    m_filter->setParent(input);
    input->installEventFilter(m_filter);
    host->setFocusPolicy(Qt::StrongFocus);
    host->setFocusProxy(input);
    input->show();
    if (style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

QWidget* CEdit::GetInputWidget() const
{
    return m_edit ? static_cast<QWidget*>(m_edit) : static_cast<QWidget*>(m_lines);
}

QString CEdit::Text() const
{
    return m_edit ? m_edit->text() : m_lines ? m_lines->toPlainText() : QString();
}

void CEdit::SetText(const QString& text)
{
    m_settingText = true;
    if (m_edit)
        m_edit->setText(text);
    else if (m_lines)
        m_lines->setPlainText(text);
    m_lastText = text;
    m_settingText = false;
}

QString CEdit::FitToLimit(const QString& old, const QString& now, int* cursor)
{
    if (ToGbk(now).size() <= m_limit)
        return now;
    // The change replaced old's middle with now's middle: keep the ends, cut the insertion.
    qsizetype prefix = 0;
    while (prefix < old.size() && prefix < now.size() && old[prefix] == now[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < old.size() - prefix && suffix < now.size() - prefix &&
           old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    const QString head = now.left(prefix);
    const QString tail = now.right(suffix);
    const QString inserted = now.mid(prefix, now.size() - prefix - suffix);
    size_t used = ToGbk(head).size() + ToGbk(tail).size();
    QString kept;
    for (qsizetype i = 0; i < inserted.size();) {
        const qsizetype length = inserted[i].isHighSurrogate() && i + 1 < inserted.size() ? 2 : 1;
        const QString character = inserted.mid(i, length);
        const size_t bytes = ToGbk(character).size();
        if (used + bytes > m_limit)
            break;
        used += bytes;
        kept += character;
        i += length;
    }
    if (cursor)
        *cursor = static_cast<int>(head.size() + kept.size());
    Notify(EN_MAXTEXT);
    return head + kept + tail;
}

void CEdit::OnMultiLineChanged()
{
    if (!m_lines)
        return;
    if (m_settingText) {
        Notify(EN_CHANGE);
        return;
    }
    const QString now = m_lines->toPlainText();
    int cursor = -1;
    const QString fitted = FitToLimit(m_lastText, now, &cursor);
    if (fitted != now) {
        m_settingText = true;
        m_lines->setPlainText(fitted);
        m_settingText = false;
        QTextCursor place = m_lines->textCursor();
        place.setPosition(std::clamp(cursor, 0, static_cast<int>(fitted.size())));
        m_lines->setTextCursor(place);
    }
    m_lastText = fitted;
    Notify(EN_CHANGE);
}

void CEdit::Notify(UINT code)
{
    if (CWnd* parent = m_hWnd ? GetParent() : nullptr)
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), static_cast<int>(code)),
                            reinterpret_cast<LPARAM>(m_hWnd));
}

void CEdit::LimitText(UINT bytes)
{
    SendMessage(EM_LIMITTEXT, bytes);
}

UINT CEdit::GetLimitText() const
{
    return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT));
}

void CEdit::SetSel(int start, int end, BOOL noScroll)
{
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
    (void)noScroll;
}

void CEdit::ReplaceSel(const char* text, BOOL canUndo)
{
    SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text ? text : ""));
}

BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    return SendMessage(EM_SETREADONLY, readOnly) != 0;
}

LRESULT CEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    QWidget* input = GetInputWidget();
    switch (message) {
    case WM_SIZE:
        if (input)
            input->setGeometry(0, 0, LOWORD(static_cast<uintptr_t>(lParam)),
                               HIWORD(static_cast<uintptr_t>(lParam)));
        break;
    case WM_SETTEXT:
        if (input)
            SetText(FromGbk(reinterpret_cast<const char*>(lParam)));
        return TRUE;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(ToGbk(Text()).size());
    case WM_GETTEXT: {
        if (!input || wParam == 0 || !lParam)
            return 0;
        std::string text = ToGbk(Text());
        size_t n = std::min<size_t>(text.size(), wParam - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // A multi-line box keeps Enter when it wants it; Tab always moves on.
        if (m_lines && (GetStyle() & ES_WANTRETURN) && wParam == VK_RETURN)
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case EM_LIMITTEXT:
        m_limit = wParam ? static_cast<UINT>(wParam) : 0x7FFFFFFE;
        return 0;
    case EM_GETLIMITTEXT:
        return m_limit;
    case EM_SETSEL: {
        const int start = static_cast<int>(wParam);
        const int end = static_cast<int>(lParam);
        const int length = static_cast<int>(Text().size());
        // -1 as the start removes the selection; -1 as the end means the end of the text.
        const int from = start < 0 ? -1 : std::min(start, length);
        const int to = end < 0 ? length : std::min(end, length);
        if (m_edit) {
            if (from < 0)
                m_edit->deselect();
            else
                m_edit->setSelection(from, to - from);
        } else if (m_lines) {
            QTextCursor cursor = m_lines->textCursor();
            if (from >= 0) {
                cursor.setPosition(from);
                cursor.setPosition(to, QTextCursor::KeepAnchor);
            } else {
                cursor.clearSelection();
            }
            m_lines->setTextCursor(cursor);
        }
        return 0;
    }
    case EM_GETSEL: {
        int from = 0, to = 0;
        if (m_edit && m_edit->hasSelectedText()) {
            from = m_edit->selectionStart();
            to = from + static_cast<int>(m_edit->selectedText().size());
        } else if (m_edit) {
            from = to = m_edit->cursorPosition();
        } else if (m_lines) {
            from = m_lines->textCursor().selectionStart();
            to = m_lines->textCursor().selectionEnd();
        }
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(from);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(to);
        return MAKELPARAM(from, to);
    }
    case EM_REPLACESEL: {
        // Inserted as typing is: within the limit.
        const QString text = FromGbk(reinterpret_cast<const char*>(lParam));
        if (m_edit)
            m_edit->insert(text);
        else if (m_lines)
            m_lines->insertPlainText(text);
        return 0;
    }
    case EM_SETREADONLY:
        if (m_edit)
            m_edit->setReadOnly(wParam != 0);
        else if (m_lines)
            m_lines->setReadOnly(wParam != 0);
        return TRUE;
    case WM_SETFOCUS:
        Notify(EN_SETFOCUS);
        break;
    case WM_KILLFOCUS:
        Notify(EN_KILLFOCUS);
        break;
    case WM_CONTEXTMENU:
        return 1;  // the Qt edit shows its own menu
    case WM_DESTROY:
        // The Qt edit goes with the window's widget; it no longer reaches this object.
        if (input)
            input->removeEventFilter(m_filter);
        if (m_lines)
            QObject::disconnect(m_lines, nullptr, m_lines, nullptr);
        if (m_edit)
            QObject::disconnect(m_edit, nullptr, m_edit, nullptr);
        m_edit = nullptr;
        m_lines = nullptr;
        break;
    default:
        break;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

void CEdit::UpdateColors()
{
    CWnd* parent = GetParent();
    QWidget* input = GetInputWidget();
    if (!input || !parent)
        return;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SetTextColor(RGB(0, 0, 0));
    auto* brush = reinterpret_cast<HBRUSH>(parent->SendMessage(
        WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(&dc), reinterpret_cast<LPARAM>(m_hWnd)));
    const QColor text(ColorToRgb(dc.GetTextColor()));
    const QColor base(brush && !brush->hollow ? ColorToRgb(brush->color) : qRgb(255, 255, 255));
    QPalette palette = input->palette();
    if (palette.color(QPalette::Text) == text && palette.color(QPalette::Base) == base)
        return;
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Base, base);
    input->setPalette(palette);
}

bool CEdit::FilterKey(int key, Qt::KeyboardModifiers modifiers, bool release)
{
    NoteKeyModifiers(modifiers);
    UINT vk = VirtualKeyOf(key);
    QWidget* host = GetWidget();
    if (!vk || !host)
        return false;
    // Alt and a letter or digit is a mnemonic for the dialog (WM_SYSCHAR), not typing.
    if ((modifiers & Qt::AltModifier) && !release && vk >= '0' && vk <= 'Z') {
        MSG sys{m_hWnd, WM_SYSCHAR, static_cast<WPARAM>(std::tolower(static_cast<int>(vk))), 1 | (1 << 29),
                {QCursor::pos().x(), QCursor::pos().y()}};
        for (CWnd* wnd = this; wnd; wnd = wnd->GetParent()) {
            if (wnd->PreTranslateMessage(&sys))
                return true;
            if (!(wnd->GetStyle() & WS_CHILD))
                break;
        }
        return !m_hWnd;
    }
    MSG msg{m_hWnd, release ? WM_KEYUP : WM_KEYDOWN, vk, release ? static_cast<LPARAM>(0xC0000001u) : 1,
            {QCursor::pos().x(), QCursor::pos().y()}};
    // Walks from this window to its dialog, as the message loop does before dispatching.
    for (CWnd* wnd = this; wnd; wnd = wnd->GetParent()) {
        if (wnd->PreTranslateMessage(&msg))
            return true;
        if (!(wnd->GetStyle() & WS_CHILD))
            break;
    }
    if (!m_hWnd)
        return true;
    SendMessage(msg.message, msg.wParam, msg.lParam);
    return false;
}

void CEdit::ForwardMouse(QEvent* event)
{
    auto* move = static_cast<QMouseEvent*>(event);
    QWidget* host = GetWidget();
    if (!host)
        return;
    QMouseEvent copy(QEvent::MouseMove, move->position(), move->scenePosition(),
                     move->globalPosition(), move->button(), move->buttons(), move->modifiers());
    QCoreApplication::sendEvent(host, &copy);
}
