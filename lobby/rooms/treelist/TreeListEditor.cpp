// The in-place editor windows of the tree-list: an edit box, or a combo box for choices.
#include "TreeListEditor.h"

#include "TreeListDefs.h"

#include "platform/win/Edit.h"
#include "platform/win/GbkText.h"
#include "platform/win/GdiHandles.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <cctype>
#include <string>

namespace {
// An edit box that hands Return and Escape to its parent as commands.
class CTreeListEditBox : public CEdit {
public:
    // Catches the two keys before they are dispatched, so the edit box never sees them. The
    // control gets WM_COMMAND with the editor's id in the low word and the code in the high word.
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
            const WORD code = msg->wParam == VK_RETURN ? TLEN_RETURN : TLEN_ESCAPE;
            if (CWnd* parent = GetParent())
                parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(m_hWnd));
            return TRUE;
        }
        return CEdit::PreTranslateMessage(msg);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Asks a surrounding dialog to leave all keys, such as Return, Escape and Tab, to the
        // editor.
        if (message == WM_GETDLGCODE)
            return DLGC_WANTALLKEYS;
        return CEdit::WindowProc(message, wParam, lParam);
    }
};
// A combo box that hands Return and Escape to its parent as commands and reports the loss of
// focus as CBN_KILLFOCUS; editable (a drop-down with an edit field) or a drop-down list.
class CTreeListComboBox : public CWnd {
public:
    // Creates a plain host window and fills it with a Qt combo box: the host takes the window
    // messages and WindowProc translates them for the Qt widget. Returns FALSE if the host cannot
    // be created.
    BOOL Make(CWnd* parent, bool editable, UINT id)
    {
        if (!CWnd::Create("ComboBox", "", WS_CHILD | WS_BORDER, RECT{0, 0, 32, 16}, parent, id))
            return FALSE;
        QWidget* host = GetWidget();
        m_combo = new QComboBox(host);
        m_combo->setEditable(editable);
        // Keeps Return from adding the typed text as a new entry, which would make the entries
        // differ from the column's choices.
        m_combo->setInsertPolicy(QComboBox::NoInsert);
        m_combo->setGeometry(0, 0, host->width(), host->height());
        // The filter is a child of the combo box, so Qt deletes both together.
        m_filter = new CKeyFilter(this);
        m_filter->setParent(m_combo);
        m_combo->installEventFilter(m_filter);
        // An editable box has a line edit as a separate widget, so the filter is installed there
        // as well.
        if (QLineEdit* line = m_combo->lineEdit())
            line->installEventFilter(m_filter);
        host->setFocusPolicy(Qt::StrongFocus);
        // Focus given to the host window goes on to the combo box inside it.
        host->setFocusProxy(m_combo);
        m_combo->show();
        return TRUE;
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_GETDLGCODE:
            return DLGC_WANTALLKEYS;
        case WM_SIZE:
            // m_combo is null before Make has created it and after WM_DESTROY, hence the test here
            // and in the other messages.
            if (m_combo)
                m_combo->setGeometry(0, 0, LOWORD(static_cast<uintptr_t>(lParam)),
                                     HIWORD(static_cast<uintptr_t>(lParam)));
            return 0;
        case CB_ADDSTRING:
            if (!m_combo || !lParam)
                return -1;
            {
                // An editable box keeps the text it shows until a choice is selected.
                const QString shown = m_combo->currentText();
                const bool none = m_combo->currentIndex() < 0;
                m_combo->addItem(FromGbk(reinterpret_cast<const char*>(lParam)));
                // QComboBox selects the first entry added to an empty box by itself, which would
                // overwrite the edit text. Index and text are therefore put back.
                if (m_combo->isEditable() && none) {
                    m_combo->setCurrentIndex(-1);
                    m_combo->setEditText(shown);
                }
                return m_combo->count() - 1;
            }
        case CB_SETCURSEL:
            // The cast through intptr_t keeps a wParam of -1 negative, which clears the selection.
            if (m_combo)
                m_combo->setCurrentIndex(static_cast<int>(static_cast<intptr_t>(wParam)));
            return m_combo ? m_combo->currentIndex() : -1;
        case CB_GETCURSEL:
            return m_combo ? m_combo->currentIndex() : -1;
        // The range in lParam is not used: the whole text is selected.
        case CB_SETEDITSEL:
            if (m_combo && m_combo->lineEdit())
                m_combo->lineEdit()->selectAll();
            return TRUE;
        case WM_SETTEXT:
            if (m_combo) {
                const QString text = FromGbk(reinterpret_cast<const char*>(lParam));
                // A drop-down list can only take a text that is among its entries; findText gives
                // -1 for others and so clears the selection. EditLabel sets the text before
                // ColumnEditor adds the entries, so the choice is selected there afterwards.
                if (m_combo->isEditable())
                    m_combo->setEditText(text);
                else
                    m_combo->setCurrentIndex(m_combo->findText(text));
            }
            return TRUE;
        // The length is counted in GBK bytes, as WM_GETTEXT delivers them, not in characters.
        case WM_GETTEXTLENGTH:
            return m_combo ? static_cast<LRESULT>(ToGbk(m_combo->currentText()).size()) : 0;
        case WM_GETTEXT: {
            if (!m_combo || wParam == 0 || !lParam)
                return 0;
            const std::string text = ToGbk(m_combo->currentText());
            // wParam includes the terminator, so at most wParam - 1 bytes are copied: a size of
            // 260 takes 259. A size of 0 was turned away above, as the subtraction would wrap.
            const size_t n = std::min(text.size(), static_cast<size_t>(wParam - 1));
            text.copy(reinterpret_cast<char*>(lParam), n);
            reinterpret_cast<char*>(lParam)[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case EM_REPLACESEL:
            // QLineEdit::insert replaces the selected text, which matches the meaning of
            // EM_REPLACESEL.
            if (m_combo && m_combo->lineEdit() && lParam)
                m_combo->lineEdit()->insert(FromGbk(reinterpret_cast<const char*>(lParam)));
            return 0;
        case WM_SETFONT:
            if (m_combo && wParam)
                m_combo->setFont(reinterpret_cast<HFONT>(wParam)->font);
            return 0;
        case WM_KILLFOCUS:
            Command(kComboKillFocus);
            return 0;
        case WM_DESTROY:
            // The filters are removed and m_combo cleared before the base class handles the
            // message, so late key events or messages no longer reach the widget through this
            // object.
            if (m_combo) {
                m_combo->removeEventFilter(m_filter);
                if (QLineEdit* line = m_combo->lineEdit())
                    line->removeEventFilter(m_filter);
            }
            m_combo = nullptr;
            return CWnd::WindowProc(message, wParam, lParam);
        default:
            return CWnd::WindowProc(message, wParam, lParam);
        }
    }

    // The Qt combo box (tests drive it).
    QComboBox* m_combo = nullptr;

private:
    // EditorCommand compares with a constant of its own in TreeListEdit.cpp; the two values must
    // stay equal.
    static constexpr WORD kComboKillFocus = 4;

    class CKeyFilter : public QObject {
    public:
        explicit CKeyFilter(CTreeListComboBox* owner) : m_owner(owner) {}
        // Returning true consumes the key, so the combo box does not act on it too. Return and the
        // keypad's Enter both count as TLEN_RETURN.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() != QEvent::KeyPress)
                return false;
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_owner->Command(TLEN_RETURN);
                return true;
            }
            if (key == Qt::Key_Escape) {
                m_owner->Command(TLEN_ESCAPE);
                return true;
            }
            return false;
        }

    private:
        CTreeListComboBox* m_owner;
    };

    // Sends nothing once the window is gone. The control handles the command before SendMessage
    // returns, so the editor may already be hidden by then.
    void Command(WORD code)
    {
        if (CWnd* parent = m_hWnd ? GetParent() : nullptr)
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(m_hWnd));
    }

    CKeyFilter* m_filter = nullptr;
};
}  // namespace

// Kind 0 gives an edit box, 1 an editable combo box, any other value a drop-down list. The window
// is created hidden and with a provisional size; the caller owns it, places it and shows it.
// Returns null on failure.
std::unique_ptr<CWnd> CreateTreeListEditor(CWnd* control, int kind, UINT id)
{
    if (kind != 0) {
        auto combo = std::make_unique<CTreeListComboBox>();
        if (!combo->Make(control, kind == 1, id))
            return nullptr;
        return combo;
    }
    auto editor = std::make_unique<CTreeListEditBox>();
    if (!editor->Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, RECT{0, 0, 32, 16}, control, id))
        return nullptr;
    return editor;
}

// Puts the key that opened the editor into it as its character. Letter keys arrive as capitals, so
// 'A' becomes "a" unless shift is down; digits stay as they are.
void TypeIntoEditor(CWnd* editor, UINT key, bool shift)
{
    char text[2] = {static_cast<char>(key), '\0'};
    if (key >= 'A' && key <= 'Z' && !shift)
        text[0] = static_cast<char>(std::tolower(static_cast<int>(key)));
    // Both editor types answer this message, so the caller need not know which one is open.
    editor->SendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
}
