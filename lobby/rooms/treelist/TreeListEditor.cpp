// The in-place editor windows of the tree-list: an edit box, or a combo box for choices.
#include "TreeListEditor.h"

#include "TreeListDefs.h"

#include "platform/win/Edit.h"

#include <cctype>

namespace {
// An edit box that hands Return and Escape to its parent as commands.
class CTreeListEditBox : public CEdit {
public:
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
        if (message == WM_GETDLGCODE)
            return DLGC_WANTALLKEYS;
        return CEdit::WindowProc(message, wParam, lParam);
    }
};
}  // namespace

std::unique_ptr<CWnd> CreateTreeListEditor(CWnd* control, int kind, UINT id)
{
    // Combo boxes stand on the layer's combo box; until then every kind edits as a box.
    (void)kind;
    auto editor = std::make_unique<CTreeListEditBox>();
    if (!editor->Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, RECT{0, 0, 32, 16}, control, id))
        return nullptr;
    return editor;
}

void TypeIntoEditor(CWnd* editor, UINT key, bool shift)
{
    char text[2] = {static_cast<char>(key), '\0'};
    if (key >= 'A' && key <= 'Z' && !shift)
        text[0] = static_cast<char>(std::tolower(static_cast<int>(key)));
    editor->SendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
}
