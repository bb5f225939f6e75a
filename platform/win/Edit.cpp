// An edit box window on a Qt line edit (one line) or plain-text edit (ES_MULTILINE).
#include "Edit.h"

#include "DC.h"
#include "GbkText.h"
#include "GdiHandles.h"
#include "Menu.h"
#include "SysColors.h"
#include "ToolTipCtrl.h"
#include "WindowHost.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QTextCursor>
#include <QTimer>
#include <QValidator>
#include <cstring>

namespace {
// The system's own words when a number box refuses a character.
constexpr char kNumberTitle[] = "不能接受的字符";
constexpr char kNumberText[] = "只能在此处键入数字。";
constexpr int kBalloonMs = 10000;  // how long a balloon stays without a new keystroke
// Together with the box's window handle this id names the tool, so adding, updating, tracking and
// hiding must all pass the same pair.
constexpr uintptr_t kBalloonTool = 1;

// A plain-text edit whose text area can be narrowed (the formatting rectangle).
class CTextArea : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    using QPlainTextEdit::setViewportMargins;
};

// Draws a password box's characters with the character the window was given.
class CPasswordStyle : public QProxyStyle {
public:
    // Going through unsigned char keeps high characters positive: 0xB7 becomes 183, where a signed
    // char would give -73 and a huge value once widened.
    explicit CPasswordStyle(char shown) : m_shown(static_cast<unsigned char>(shown)) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override
    {
        // A line edit in password mode asks its style for this hint. Other hints go on to the
        // proxied style.
        if (hint == SH_LineEdit_PasswordCharacter)
            return static_cast<int>(m_shown);
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }

private:
    unsigned m_shown;
};

// The message a clipboard key sends to the box; 0 for other keys.
UINT ClipboardCommand(const QKeyEvent* key)
{
    // The match follows the platform's key bindings, so alternatives such as Shift+Insert for
    // paste are recognised along with the Ctrl keys.
    if (key->matches(QKeySequence::Paste))
        return WM_PASTE;
    if (key->matches(QKeySequence::Copy))
        return WM_COPY;
    if (key->matches(QKeySequence::Cut))
        return WM_CUT;
    return 0;
}

bool AllDigits(const QString& text)
{
    // Empty text passes, which lets a number box accept deletions. The range is ASCII, so
    // full-width digits are refused.
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Positions counted in GBK bytes, to and from positions in the Qt string.
int ByteOffset(const QString& text, int index)
{
    // In "a中b" index 2 gives 3 bytes, one for 'a' and two for the Chinese character. An index
    // outside the text is clamped to its ends.
    return static_cast<int>(ToGbk(text.left(std::clamp(index, 0, static_cast<int>(text.size())))).size());
}

int CharIndex(const QString& text, int bytes)
{
    // At or past the end (the caret put after a long text): one conversion, not one a character.
    if (bytes > 0 && static_cast<size_t>(bytes) >= ToGbk(text).size())
        return static_cast<int>(text.size());
    // An offset inside a character moves past it. In "a中b", 2 bytes gives index 2: 'a' brings the
    // count to 1, and the next character to 3. Surrogate pairs are converted as one unit, so the
    // result doesn't fall between their halves.
    int used = 0;
    for (qsizetype i = 0; i < text.size();) {
        if (used >= bytes)
            return static_cast<int>(i);
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        used += static_cast<int>(ToGbk(text.mid(i, length)).size());
        i += length;
    }
    return static_cast<int>(text.size());
}
}  // namespace

// Routes the input's keys, mouse moves, paints and menu requests through the window.
class CEdit::CInputFilter : public QObject {
public:
    explicit CInputFilter(CEdit* edit) : m_owner(edit) {}

    // Returning true keeps the event from the Qt input; false lets the input handle it after the
    // window has had its turn.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool release = event->type() == QEvent::KeyRelease;
            // FilterKey also returns true when a handler has destroyed the window, so the
            // clipboard code below doesn't run for a dead one.
            if (m_owner->FilterKey(key->key(), key->modifiers(), release))
                return true;
            // Paste, copy and cut go to the window, so a subclass sees them first.
            if (UINT command = release ? 0 : ClipboardCommand(key)) {
                m_owner->SendMessage(command);
                return true;
            }
            return false;
        }
        case QEvent::MouseMove:
            // The move is copied to the window and not consumed, so dragging a selection in the
            // input still works.
            m_owner->ForwardMouse(event);
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // The X selection is not the system's clipboard: the middle button pastes nothing.
            return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
        case QEvent::Paint:
            // The colours are brought up to date before the input paints, so a change in the
            // parent's answer shows at the next paint.
            m_owner->UpdateColors();
            return false;
        case QEvent::ContextMenu: {
            // The box's menu is the window's default answer to WM_CONTEXTMENU.
            const QPoint screen = static_cast<QContextMenuEvent*>(event)->globalPos();
            m_owner->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_owner->m_hWnd),
                                 MAKELPARAM(screen.x(), screen.y()));
            return true;
        }
        default:
            return false;
        }
    }

private:
    // Not owned. The filter belongs to the Qt input, which can outlive the box, so ReleaseInput
    // must remove it first.
    CEdit* m_owner;
};

// Holds a line edit's changes to the box's rules, as they are typed, pasted or composed.
class CEdit::CLimitValidator : public QValidator {
public:
    explicit CLimitValidator(CEdit* edit) : m_owner(edit) {}

    // The text is corrected in place and reported as acceptable. An Invalid answer would drop the
    // whole change, while the byte limit has to let the part that fits through.
    State validate(QString& input, int& pos) const override
    {
        // Text set by the program through SetText is not judged, and there is nothing to judge
        // once ReleaseInput has cleared m_edit.
        if (m_owner->m_settingText || !m_owner->m_edit)
            return Acceptable;
        // The line edit has taken the change already: the text before it is the last one seen.
        input = m_owner->Accept(m_owner->m_lastText, input, &pos);
        return Acceptable;
    }

private:
    CEdit* m_owner;
};

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "Edit", "", style | WS_CHILD, rect, parent, id);
}

BOOL CEdit::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const RECT& rect,
                     CWnd* parent, UINT id, void* param)
{
    // The window is made hidden and without text because its Qt input doesn't exist until Embed.
    // Text and visibility follow once there is an input to hold them.
    if (!CWnd::CreateEx(exStyle, className, "", style & ~WS_VISIBLE, rect, parent, id, param))
        return FALSE;
    Embed(style);
    if (windowName && *windowName)
        SetWindowText(windowName);
    if (m_hWnd && (style & WS_VISIBLE))
        ShowWindow(SW_SHOW);
    // Setting the text or showing the window can run handlers that destroy it, so success is
    // judged by the handle at the end.
    return m_hWnd ? TRUE : FALSE;
}

void CEdit::Embed(DWORD style)
{
    auto* host = dynamic_cast<CWindowHost*>(GetWidget());
    QWidget* input = nullptr;
    // The filter has no parent yet because the input is not made. It is parented below, whichever
    // kind of input is chosen, and is deleted with it.
    m_filter = new CInputFilter(this);
    if (style & ES_MULTILINE) {
        m_lines = new CTextArea(host);
        m_lines->setFrameShape(QFrame::NoFrame);
        m_lines->setReadOnly((style & ES_READONLY) != 0);
        // Without ES_AUTOHSCROLL long lines wrap at the width of the box.
        m_lines->setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        m_lines->setTabChangesFocus(true);
        m_lines->viewport()->installEventFilter(m_filter);  // its mouse events
        // The input itself is the connection's context object, which lets ReleaseInput cut this
        // link by naming the input as receiver.
        QObject::connect(m_lines, &QPlainTextEdit::textChanged, m_lines, [this] { OnMultiLineChanged(); });
        input = m_lines;
    } else {
        m_edit = new QLineEdit(host);
        m_edit->setFrame(false);
        m_edit->setReadOnly((style & ES_READONLY) != 0);
        m_edit->setAlignment((style & ES_RIGHT)        ? Qt::AlignRight
                                 : (style & ES_CENTER) ? Qt::AlignHCenter
                                                       : Qt::AlignLeft);
        // This cap counts characters. The box's own limit, m_limit, counts GBK bytes and is
        // applied by the validator.
        m_edit->setMaxLength(32767);
        auto* validator = new CLimitValidator(this);
        // A line edit doesn't take ownership of its validator, so the parent link is what deletes
        // it.
        validator->setParent(m_edit);
        m_edit->setValidator(validator);
        QObject::connect(m_edit, &QLineEdit::textChanged, m_edit, [this](const QString& text) {
            if (!m_settingText && text == m_lastText)
                return;  // a refused change: the line edit reports it all the same
            m_lastText = text;
            OnChanged();
        });
        input = m_edit;
    }
    m_filter->setParent(input);
    // The character must be set before ApplyPasswordChar reads it. A multi-line box stores it too
    // but shows its text plainly.
    if (style & ES_PASSWORD)
        m_passwordChar = '*';
    ApplyPasswordChar();
    // The input covers the client area; borders and bars stay the window's own.
    input->setGeometry(host->ClientRect());
    // Without tracking, Qt reports moves only while a button is held, and the window would miss
    // the others.
    input->setMouseTracking(true);
    input->setAcceptDrops(false);  // the system's edit takes no dropped text
    input->installEventFilter(m_filter);
    host->setFocusPolicy(Qt::StrongFocus);
    // Focus given to the window goes on to the input, which does the typing and shows the caret.
    host->setFocusProxy(input);
    input->show();
}

const CEdit* CEdit::Data() const
{
    // A CEdit that subclassed an existing edit has no input of its own, so the chain of earlier
    // procedures is searched for the one that has. If none has, this object is returned and its
    // input pointers are null.
    for (const CWnd* wnd = this; wnd; wnd = wnd->SuperProc())
        if (auto* edit = dynamic_cast<const CEdit*>(wnd); edit && (edit->m_edit || edit->m_lines))
            return edit;
    return this;
}

QLineEdit* CEdit::GetLineEdit() const
{
    return Data()->m_edit;
}

QPlainTextEdit* CEdit::GetTextEdit() const
{
    return Data()->m_lines;
}

QWidget* CEdit::GetInputWidget() const
{
    const CEdit* data = Data();
    return data->m_edit ? static_cast<QWidget*>(data->m_edit) : static_cast<QWidget*>(data->m_lines);
}

QString CEdit::Text() const
{
    return m_edit ? m_edit->text() : m_lines ? m_lines->toPlainText() : QString();
}

void CEdit::SetText(const QString& text)
{
    // While the flag is up the number and length rules are skipped, but the textChanged handlers
    // still run OnChanged, so the parent hears of text set by the program.
    m_settingText = true;
    if (m_edit)
        m_edit->setText(text);
    else if (m_lines)
        m_lines->setPlainText(text);
    m_lastText = text;
    m_settingText = false;
}

// Returns the text the box should hold: now when it passes, old when a number box refuses it, or
// now with its insertion cut to the limit. The cursor is written only in the last two cases.
QString CEdit::Accept(const QString& old, const QString& now, int* cursor)
{
    // The change replaced old's middle with now's middle: keep the ends, judge the insertion.
    qsizetype prefix = 0;
    while (prefix < old.size() && prefix < now.size() && old[prefix] == now[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The suffix may not overlap the prefix. Going from "aa" to "aaa", the prefix takes 2, the
    // suffix is held at 0 and the insertion is "a"; without the bound the same letters would count
    // twice.
    while (suffix < old.size() - prefix && suffix < now.size() - prefix &&
           old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    const QString inserted = now.mid(prefix, now.size() - prefix - suffix);
    // Only the insertion is tested, so letters already put there by the program don't block
    // editing. From "1234" to "12x34" the insertion is "x": the old text comes back with the
    // cursor at 2. A paste with one wrong character is refused whole.
    if ((GetStyle() & ES_NUMBER) && !AllDigits(inserted)) {
        if (cursor)
            *cursor = static_cast<int>(prefix);
        ShowBalloon(kNumberTitle, kNumberText, static_cast<int>(TTI_ERROR));
        return old;
    }
    if (ToGbk(now).size() <= m_limit)
        return now;
    const QString head = now.left(prefix);
    const QString tail = now.right(suffix);
    size_t used = ToGbk(head).size() + ToGbk(tail).size();
    QString kept;
    // With a limit of 5 bytes, adding "中文" after "ab" starts at 2, reaches 4 with the first
    // character and would reach 6 with the second. The result is "ab中" with the cursor at 3.
    // Filling stops at the first character that doesn't fit, so no later, shorter one slips in.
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
    // The kept ends are never cut, even if the program set a text over the limit. Deleting from
    // such a text therefore still works.
    return head + kept + tail;
}

void CEdit::OnMultiLineChanged()
{
    if (!m_lines)
        return;
    if (m_settingText) {
        OnChanged();
        return;
    }
    // The plain-text edit has no validator, so a change is judged after it has happened and the
    // fitted text is written back.
    const QString now = m_lines->toPlainText();
    int cursor = -1;
    const QString fitted = Accept(m_lastText, now, &cursor);
    if (fitted != now) {
        // Writing back raises textChanged again; the flag keeps that nested call from judging the
        // fitted text a second time.
        m_settingText = true;
        m_lines->setPlainText(fitted);
        m_settingText = false;
        QTextCursor place = m_lines->textCursor();
        // Replacing the whole text moves the caret to the start, so it is put back where Accept
        // ended the insertion.
        place.setPosition(std::clamp(cursor, 0, static_cast<int>(fitted.size())));
        m_lines->setTextCursor(place);
    }
    if (fitted == m_lastText)
        return;  // a refused change: nothing changed
    m_lastText = fitted;
    OnChanged();
}

void CEdit::OnChanged()
{
    HideBalloon();
    // The parent may destroy the window while handling EN_UPDATE. EN_CHANGE follows only if the
    // handle is still the same.
    const HWND self = m_hWnd;
    Notify(EN_UPDATE);
    if (m_hWnd == self)
        Notify(EN_CHANGE);
}

void CEdit::Notify(UINT code)
{
    // The id goes in the low word and the code in the high word: id 1001 (0x3E9) with EN_CHANGE
    // (0x0300) gives 0x030003E9. A box without a window or parent stays silent.
    if (CWnd* parent = m_hWnd ? GetParent() : nullptr)
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), static_cast<int>(code)),
                            reinterpret_cast<LPARAM>(m_hWnd));
}

void CEdit::LimitText(UINT bytes)
{
    // This and the wrappers that follow send messages instead of touching the input, so a subclass
    // can intercept them and the object that holds the input does the work.
    SendMessage(EM_LIMITTEXT, bytes);
}

UINT CEdit::GetLimitText() const
{
    return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT));
}

void CEdit::SetSel(int start, int end, BOOL)
{
    // The positions are GBK byte offsets, not characters. The third argument is ignored.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
}

void CEdit::GetSel(int& start, int& end) const
{
    // The offsets are fetched through pointers because the packed return value has room for just
    // 16 bits each.
    DWORD from = 0, to = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    start = static_cast<int>(from);
    end = static_cast<int>(to);
}

void CEdit::ReplaceSel(const char* text, BOOL canUndo)
{
    // A null text is sent as an empty one, which removes the selection. The undo flag is passed
    // on, but DefWindowProc doesn't read it.
    SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text ? text : ""));
}

BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    return SendMessage(EM_SETREADONLY, readOnly) != 0;
}

void CEdit::SetRect(const RECT* rect)
{
    SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(rect));
}

void CEdit::GetRect(RECT* rect) const
{
    SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(rect));
}

void CEdit::SetPasswordChar(char shown)
{
    SendMessage(EM_SETPASSWORDCHAR, static_cast<unsigned char>(shown));
}

char CEdit::GetPasswordChar() const
{
    return static_cast<char>(SendMessage(EM_GETPASSWORDCHAR));
}

void CEdit::Cut()
{
    SendMessage(WM_CUT);
}

void CEdit::Copy()
{
    SendMessage(WM_COPY);
}

void CEdit::Paste()
{
    SendMessage(WM_PASTE);
}

void CEdit::Clear()
{
    SendMessage(WM_CLEAR);
}

BOOL CEdit::ShowBalloonTip(const char16_t* title, const char16_t* text, int icon)
{
    // The structure can live on the stack: the message is handled before SendMessage returns, and
    // DefWindowProc converts the strings into its own copies.
    EDITBALLOONTIP tip{sizeof(EDITBALLOONTIP), title, text, icon};
    return static_cast<BOOL>(SendMessage(EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip)));
}

BOOL CEdit::HideBalloonTip()
{
    return static_cast<BOOL>(SendMessage(EM_HIDEBALLOONTIP));
}

LRESULT CEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // An object that subclassed an edit leaves the box's work to the window's own procedure.
    if (!m_edit && !m_lines && SuperProc())
        return CWnd::DefWindowProc(message, wParam, lParam);
    QWidget* input = GetInputWidget();
    switch (message) {
    case WM_SIZE:
        if (auto* host = dynamic_cast<CWindowHost*>(GetWidget()); host && input) {
            // The input is placed at the client origin, inside the window's borders, with the
            // client size carried in lParam.
            input->setGeometry(
                QRect(host->ClientOrigin(),
                      QSize(LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)))));
            // The right and bottom margins are measured from the client edges, so they must be
            // worked out again after each resize.
            ApplyFormatRect();
        }
        break;
    case WM_SETTEXT:
        if (input)
            SetText(FromGbk(reinterpret_cast<const char*>(lParam)));
        return TRUE;
    case WM_GETTEXTLENGTH:
        // Lengths are in GBK bytes, matching what WM_GETTEXT copies, so a caller can size its
        // buffer from this.
        return static_cast<LRESULT>(ToGbk(Text()).size());
    case WM_GETTEXT: {
        if (!input || wParam == 0 || !lParam)
            return 0;
        std::string text = ToGbk(Text());
        // wParam counts the terminator: with a buffer of 4, "abcdef" gives "abc" plus the zero and
        // returns 3.
        size_t n = std::min<size_t>(text.size(), wParam - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETDLGCODE: {
        // Wanting characters stops plain letters from acting as mnemonics, and wanting arrows
        // keeps them moving the caret. Since Tab is not claimed, IsDialogMessage uses it to leave
        // the box.
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // A multi-line box keeps Enter when it wants it; Tab always moves on.
        if (m_lines && (GetStyle() & ES_WANTRETURN) && wParam == VK_RETURN)
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case EM_LIMITTEXT:
        // Zero lifts the limit to the largest value used here. Text already in the box is not
        // shortened; the limit applies to later edits.
        m_limit = wParam ? static_cast<UINT>(wParam) : 0x7FFFFFFE;
        return 0;
    case EM_GETLIMITTEXT:
        return m_limit;
    case EM_SETSEL: {
        const QString text = Text();
        const int start = static_cast<int>(wParam);
        const int end = static_cast<int>(lParam);
        // -1 as the start removes the selection; -1 as the end means the end of the text.
        const int from = start < 0 ? -1 : CharIndex(text, start);
        const int to = end < 0 ? static_cast<int>(text.size()) : CharIndex(text, end);
        if (m_edit) {
            if (from < 0)
                m_edit->deselect();
            else
                m_edit->setSelection(from, to - from);
        } else if (m_lines) {
            QTextCursor cursor = m_lines->textCursor();
            if (from >= 0) {
                // The first call sets the anchor and the second moves only the caret, which makes
                // the range between them the selection.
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
            // A line edit without a selection reports -1 as its start, so the caret position
            // serves as both ends.
            from = to = m_edit->cursorPosition();
        } else if (m_lines) {
            from = m_lines->textCursor().selectionStart();
            to = m_lines->textCursor().selectionEnd();
        }
        const QString text = Text();
        // Qt counts UTF-16 units while callers of EM_GETSEL expect the GBK offsets that EM_SETSEL
        // takes.
        from = ByteOffset(text, from);
        to = ByteOffset(text, to);
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(from);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(to);
        return MAKELPARAM(from, to);
    }
    case EM_REPLACESEL: {
        // Inserted as typing is: by the box's rules.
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
        // The style bit must follow the Qt state because UpdateColors and ShowContextMenu read the
        // style. The repaint below then picks up the new colours.
        ModifyStyle(wParam ? 0 : ES_READONLY, wParam ? ES_READONLY : 0);
        if (input)
            input->update();
        return TRUE;
    case EM_SETRECT:
    case EM_SETRECTNP:
        // A null rectangle drops the custom one and gives the text the whole client area again.
        m_hasFormatRect = lParam != 0;
        if (lParam)
            m_formatRect = *reinterpret_cast<const RECT*>(lParam);
        ApplyFormatRect();
        return 0;
    case EM_GETRECT:
        if (auto* rect = reinterpret_cast<RECT*>(lParam)) {
            if (m_hasFormatRect)
                *rect = m_formatRect;
            else
                GetClientRect(rect);
        }
        return 0;
    case EM_SETPASSWORDCHAR:
        m_passwordChar = static_cast<char>(wParam & 0xFF);
        ApplyPasswordChar();
        return 0;
    case EM_GETPASSWORDCHAR:
        // The unsigned cast keeps a character from 0x80 up from turning into a negative result.
        return static_cast<unsigned char>(m_passwordChar);
    case EM_CANUNDO:
        return m_edit ? m_edit->isUndoAvailable() : m_lines && m_lines->document()->isUndoAvailable();
    case EM_UNDO:
    case WM_UNDO:
        if (m_edit)
            m_edit->undo();
        else if (m_lines)
            m_lines->undo();
        return TRUE;
    case WM_PASTE:
        // From the system's clipboard, by the box's rules.
        if (m_edit)
            m_edit->paste();
        else if (m_lines)
            m_lines->paste();
        return 0;
    case WM_COPY:
        if (m_edit)
            m_edit->copy();
        else if (m_lines)
            m_lines->copy();
        return 0;
    case WM_CUT:
        if (m_edit)
            m_edit->cut();
        else if (m_lines)
            m_lines->cut();
        return 0;
    case WM_CLEAR:
        if (m_edit)
            m_edit->del();
        else if (m_lines)
            m_lines->textCursor().removeSelectedText();
        return 0;
    case EM_SHOWBALLOONTIP: {
        const auto* tip = reinterpret_cast<const EDITBALLOONTIP*>(lParam);
        if (!tip)
            return FALSE;
        // The tooltip is driven with the ANSI messages, so the UTF-16 strings are turned into GBK.
        // A null string becomes an empty one.
        auto gbk = [](const char16_t* text) { return text ? ToGbk(QString::fromUtf16(text)) : std::string(); };
        ShowBalloon(gbk(tip->pszTitle), gbk(tip->pszText), tip->ttiIcon);
        return TRUE;
    }
    case EM_HIDEBALLOONTIP:
        HideBalloon();
        return TRUE;
    case WM_SETFOCUS:
        Notify(EN_SETFOCUS);
        break;
    case WM_KILLFOCUS:
        HideBalloon();
        Notify(EN_KILLFOCUS);
        break;
    case WM_CONTEXTMENU:
        // The position is in screen coordinates and is read as signed values, since a monitor left
        // of or above the primary one has negative ones.
        ShowContextMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_DESTROY:
        // The balloon is hidden while its handle and timer are still known; ReleaseInput clears
        // the timer pointer next.
        HideBalloon();
        ReleaseInput();
        m_balloon = nullptr;
        break;
    default:
        break;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

// The Qt edit goes with the window's widget, which may outlive this object a little (a focus
// change while the window goes asks the validator) or for good (a window this object was only
// attached to): it must not reach back here.
void CEdit::ReleaseInput()
{
    if (m_lines) {
        m_lines->removeEventFilter(m_filter);
        m_lines->viewport()->removeEventFilter(m_filter);
        QObject::disconnect(m_lines, nullptr, m_lines, nullptr);
    }
    if (m_edit) {
        m_edit->removeEventFilter(m_filter);
        QObject::disconnect(m_edit, nullptr, m_edit, nullptr);
        // The validator stays alive as a child of the line edit, but once detached it is not asked
        // again and can't call this object.
        m_edit->setValidator(nullptr);
    }
    if (m_balloonTimer)
        QObject::disconnect(m_balloonTimer, nullptr, nullptr, nullptr);  // it hides the balloon
    // With the pointers null, Text returns an empty string and the message handlers skip the
    // input.
    m_edit = nullptr;
    m_lines = nullptr;
    m_balloonTimer = nullptr;
}

void CEdit::ShowContextMenu(POINT screen)
{
    QWidget* input = GetInputWidget();
    if (!input)
        return;
    const bool readOnly = (GetStyle() & ES_READONLY) != 0;
    const bool password = m_edit && m_edit->echoMode() != QLineEdit::Normal;
    const bool selected = m_edit ? m_edit->hasSelectedText() : m_lines->textCursor().hasSelection();
    const bool clipboard = !QGuiApplication::clipboard()->text().isEmpty();
    // Asked by message so that a subclass can answer for its own undo state.
    const bool canUndo = SendMessage(EM_CANUNDO) != 0;
    auto flags = [](bool on) { return MF_STRING | (on ? 0u : static_cast<UINT>(MF_GRAYED)); };
    // The system's edit menu, in the program's language.
    CMenu menu;
    menu.CreatePopupMenu();
    // Each command's id is the message it stands for, so the choice can be sent to the box
    // directly.
    menu.AppendMenu(flags(canUndo && !readOnly), WM_UNDO, "撤消(&U)");
    menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
    menu.AppendMenu(flags(selected && !readOnly && !password), WM_CUT, "剪切(&T)");
    menu.AppendMenu(flags(selected && !password), WM_COPY, "复制(&C)");
    menu.AppendMenu(flags(clipboard && !readOnly), WM_PASTE, "粘贴(&P)");
    menu.AppendMenu(flags(selected && !readOnly), WM_CLEAR, "删除(&D)");
    menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
    menu.AppendMenu(flags(!Text().isEmpty()), EM_SETSEL, "全选(&A)");
    // The menu runs its own message loop, during which the window may be destroyed. The handle is
    // compared before anything is sent; a result of 0 means the menu was dismissed.
    const HWND self = m_hWnd;
    const UINT chosen = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, this));
    if (m_hWnd != self || chosen == 0)
        return;
    // Select all is the one command that needs parameters: from 0 to -1, the end of the text.
    if (chosen == EM_SETSEL)
        SendMessage(EM_SETSEL, 0, -1);
    else
        SendMessage(chosen);
}

void CEdit::ApplyFormatRect()
{
    RECT client;
    GetClientRect(&client);
    const RECT r = m_hasFormatRect ? m_formatRect : client;
    // The rectangle becomes distances from the client edges. In a 200 by 100 client, the rectangle
    // (5, 3, 190, 95) gives margins of 5, 3, 10 and 5. Edges outside the client are held at 0.
    const QMargins margins(std::max(0, static_cast<int>(r.left)), std::max(0, static_cast<int>(r.top)),
                           std::max(0, static_cast<int>(client.right - r.right)),
                           std::max(0, static_cast<int>(client.bottom - r.bottom)));
    if (m_edit)
        m_edit->setTextMargins(margins);
    else if (auto* area = static_cast<CTextArea*>(m_lines))
        area->setViewportMargins(margins);
}

void CEdit::ApplyPasswordChar()
{
    if (!m_edit)
        return;
    // A zero character turns password display off. The style set earlier may stay, since its hint
    // matters only in password mode.
    m_edit->setEchoMode(m_passwordChar ? QLineEdit::Password : QLineEdit::Normal);
    if (!m_passwordChar)
        return;
    auto* style = new CPasswordStyle(m_passwordChar);
    style->setParent(m_edit);  // a widget does not own its style
    QStyle* old = m_edit->style();
    m_edit->setStyle(style);
    // Only a style made here is deleted, and only after the new one has replaced it. The style
    // found on the first call may be shared with other widgets.
    if (dynamic_cast<CPasswordStyle*>(old))
        old->deleteLater();
}

void CEdit::ShowBalloon(const std::string& title, const std::string& text, int icon)
{
    QWidget* input = GetInputWidget();
    if (!input || !input->isVisible())
        return;
    // The tooltip is made at first use and kept for later balloons. Testing the handle with
    // IsWindow also catches one that has been destroyed since, and then a new one is made.
    if (!::IsWindow(m_balloon)) {
        m_balloon = CreateToolTipWindow(this, TTS_BALLOON | TTS_NOPREFIX);
        if (!m_balloon)
            return;
        ::SendMessage(m_balloon, TTM_SETMAXTIPWIDTH, 0, 300);
        // The tool is registered with an empty text; the real text is put in below, on the first
        // showing as on later ones.
        TOOLINFOA tool{sizeof(TOOLINFOA), TTF_TRACK | TTF_ABSOLUTE, m_hWnd, kBalloonTool, {},
                       nullptr,           const_cast<char*>(""),    0,      nullptr};
        ::SendMessage(m_balloon, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
        // The timer is a child of the input, so it goes with it; ReleaseInput cuts its connection
        // before this object lets go.
        m_balloonTimer = new QTimer(input);
        m_balloonTimer->setSingleShot(true);
        QObject::connect(m_balloonTimer, &QTimer::timeout, input, [this] { HideBalloon(); });
    }
    TOOLINFOA tool{sizeof(TOOLINFOA), TTF_TRACK | TTF_ABSOLUTE,        m_hWnd, kBalloonTool, {},
                   nullptr,           const_cast<char*>(text.c_str()), 0,      nullptr};
    ::SendMessage(m_balloon, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessage(m_balloon, TTM_SETTITLEA, static_cast<WPARAM>(icon), reinterpret_cast<LPARAM>(title.c_str()));
    // The stem points at the foot of the caret.
    const QRect caret = input->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // The caret rectangle is relative to the input, while the tracking position is in screen
    // coordinates.
    const QPoint at = input->mapToGlobal(QPoint(caret.center().x(), caret.bottom()));
    ::SendMessage(m_balloon, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x(), at.y()));
    ::SendMessage(m_balloon, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    // Starting a running timer restarts it, so another refused key gives the balloon its full time
    // again.
    m_balloonTimer->start(kBalloonMs);
}

void CEdit::HideBalloon()
{
    if (!::IsWindow(m_balloon))
        return;
    // The handle and id are enough to find the tool. The balloon is only deactivated, so
    // ShowBalloon can use it again.
    TOOLINFOA tool{sizeof(TOOLINFOA), 0, m_hWnd, kBalloonTool, {}, nullptr, nullptr, 0, nullptr};
    ::SendMessage(m_balloon, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    if (m_balloonTimer)
        m_balloonTimer->stop();
}

void CEdit::UpdateColors()
{
    CWnd* parent = GetParent();
    QWidget* input = GetInputWidget();
    if (!input || !parent)
        return;
    // A box the user cannot change is coloured as a static, on the dialog face.
    const bool inert = (GetStyle() & ES_READONLY) || !IsWindowEnabled();
    // The parent gets a memory device context to colour. The text colour is preset, so a parent
    // that doesn't change it leaves the system's.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SetTextColor(GetSysColor(IsWindowEnabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    auto* brush = reinterpret_cast<HBRUSH>(parent->SendMessage(
        inert ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(&dc), reinterpret_cast<LPARAM>(m_hWnd)));
    const QColor text(ColorToRgb(dc.GetTextColor()));
    const COLORREF fallback = GetSysColor(inert ? COLOR_BTNFACE : COLOR_WINDOW);
    // The returned brush gives the background; with no brush, or a hollow one, the system colour
    // is used.
    const QColor base(ColorToRgb(brush && !brush->hollow ? brush->color : fallback));
    QPalette palette = input->palette();
    const auto group = IsWindowEnabled() ? QPalette::Active : QPalette::Disabled;
    // This runs at each paint, and setting a palette asks for another paint. Without this early
    // return the box would repaint without end.
    if (palette.color(group, QPalette::Text) == text && palette.color(group, QPalette::Base) == base)
        return;
    // All three groups get the same colours, so the box doesn't change its look when its window
    // loses activation.
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(g, QPalette::Text, text);
        palette.setColor(g, QPalette::Base, base);
    }
    input->setPalette(palette);
}

bool CEdit::FilterKey(int key, Qt::KeyboardModifiers modifiers, bool release)
{
    NoteKeyModifiers(modifiers);
    UINT vk = VirtualKeyOf(key);
    // A key goes to the object that gets the window's messages (a subclass) first.
    CWnd* first = CWnd::FromHandlePermanent(m_hWnd);
    if (!vk || !first)
        return false;
    // Alt and a letter or digit is a mnemonic for the dialog (WM_SYSCHAR), not typing.
    if ((modifiers & Qt::AltModifier) && !release && vk >= '0' && vk <= 'Z') {
        // Alt+S arrives as 's', the lower-case form IsDialogMessage compares. In lParam the 1 is
        // the repeat count and bit 29 says that Alt is down.
        MSG sys{m_hWnd,
                WM_SYSCHAR,
                static_cast<WPARAM>(std::tolower(static_cast<int>(vk))),
                1 | (1 << 29),
                {QCursor::pos().x(), QCursor::pos().y()}};
        for (CWnd* wnd = first; wnd; wnd = wnd->GetParent()) {
            if (wnd->PreTranslateMessage(&sys))
                return true;
            // The first window without WS_CHILD, normally the dialog, is the last one asked; its
            // owner is not.
            if (!(wnd->GetStyle() & WS_CHILD))
                break;
        }
        // An unclaimed mnemonic goes on to the Qt input, unless a handler has destroyed the
        // window.
        return !m_hWnd;
    }
    // For a release, 0xC0000001 sets the bits for "was down" and "going up" with a repeat count of
    // 1. A press carries just the count.
    MSG msg{m_hWnd,
            release ? WM_KEYUP : WM_KEYDOWN,
            vk,
            release ? static_cast<LPARAM>(0xC0000001u) : 1,
            {QCursor::pos().x(), QCursor::pos().y()}};
    // Walks from this window to its dialog, as the message loop does before dispatching.
    for (CWnd* wnd = first; wnd; wnd = wnd->GetParent()) {
        if (wnd->PreTranslateMessage(&msg))
            return true;
        if (!(wnd->GetStyle() & WS_CHILD))
            break;
    }
    // A handler may have closed the window without claiming the key. The key is then reported as
    // taken, so nothing more is done with the input.
    if (!m_hWnd)
        return true;
    // The window's procedure sees the key before the input acts on it. False then lets Qt do the
    // typing, unless the handler destroyed the window.
    SendMessage(msg.message, msg.wParam, msg.lParam);
    return !m_hWnd;
}

void CEdit::ForwardMouse(QEvent* event)
{
    auto* move = static_cast<QMouseEvent*>(event);
    QWidget* host = GetWidget();
    if (!host)
        return;
    // A new event is built because the original is still on its way to the input. It can live on
    // the stack, since sendEvent returns after it has been handled.
    QMouseEvent copy(QEvent::MouseMove, move->position(), move->scenePosition(), move->globalPosition(), move->button(),
                     move->buttons(), move->modifiers());
    QCoreApplication::sendEvent(host, &copy);
}
