// A tree-list under a parent window that records its notifications and may answer them.
#pragma once

#include "lobby/rooms/treelist/TreeListCtrl.h"
#include "tools/fixtures/WinTestApp.h"

#include <functional>
#include <string>
#include <vector>

// One notification as the parent saw it, copied while it was being sent.
struct Note {
    UINT code = 0;
    UINT action = 0;
    HTREEITEM oldItem = 0;
    HTREEITEM newItem = 0;
    // The control carries a column index in the item's cChildren member, so this is a column
    // number and not a child count.
    int column = 0;
    UINT newState = 0;
    std::string text;
    // Keeps a null text pointer apart from an empty string, since text is empty in both cases. It
    // is set for the display-info and label-edit codes alone.
    bool textNull = false;
    POINT point{0, 0};
    UINT key = 0;
};

// Tells whether a code comes with an NMTREEVIEWA. Unlisted codes count as yes, so a new
// notification with another structure has to be added here, or WindowProc would read it through
// the wrong type.
inline bool UsesTreeView(UINT code)
{
    switch (code) {
    case TVN_GETDISPINFOA:
    case TVN_SETDISPINFOA:
    case TVN_BEGINLABELEDITA:
    case TVN_ENDLABELEDITA:
    case NM_RETURN:
    case TVN_KEYDOWN:
    case NM_SETFOCUS:
    case NM_KILLFOCUS:
    case HDN_ITEMCLICKA:
    case HDN_ITEMDBLCLICKA:
        return false;
    default:
        return true;
    }
}

class CTreeParent : public CWnd {
public:
    using Answer = std::function<LRESULT(const Note&, NMHDR*)>;

    // Turns each WM_NOTIFY into a Note, stores it and then asks answer for the result. The copy is
    // needed because the structure behind lParam belongs to the sender and need not outlive the
    // call.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            Note note;
            note.code = header->code;
            if (UsesTreeView(header->code)) {
                auto* nm = reinterpret_cast<NMTREEVIEWA*>(lParam);
                note.action = nm->action;
                note.oldItem = nm->itemOld.hItem;
                note.newItem = nm->itemNew.hItem;
                note.column = nm->itemNew.cChildren;
                note.newState = nm->itemNew.state;
                note.point = nm->ptDrag;
                // The text pointer means something only when the mask says so; without TVIF_TEXT
                // it may hold anything.
                if (nm->itemNew.pszText && (nm->itemNew.mask & TVIF_TEXT))
                    note.text = nm->itemNew.pszText;
            } else if (header->code == NM_RETURN) {
                note.key = reinterpret_cast<NMKEY*>(lParam)->nVKey;
            } else if (header->code == TVN_KEYDOWN) {
                note.key = reinterpret_cast<NMTVKEYDOWN*>(lParam)->wVKey;
            } else if (header->code == TVN_GETDISPINFOA || header->code == TVN_SETDISPINFOA ||
                       header->code == TVN_BEGINLABELEDITA || header->code == TVN_ENDLABELEDITA) {
                auto* info = reinterpret_cast<NMTVDISPINFOA*>(lParam);
                note.newItem = info->item.hItem;
                note.column = info->item.cChildren;
                note.textNull = info->item.pszText == nullptr;
                // LPSTR_TEXTCALLBACKA is a marker value and not an address, so copying from it as
                // a string would crash.
                if (info->item.pszText && info->item.pszText != LPSTR_TEXTCALLBACKA)
                    note.text = info->item.pszText;
            }
            // Stored before the answer runs, so notifications that the answer itself sets off come
            // later in the list. The answer gets the local note, which stays valid when such
            // nested calls make the vector grow.
            notes.push_back(note);
            if (answer)
                return answer(note, header);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    // The codes of the notifications recorded, in order (focus changes left out).
    std::vector<UINT> Codes(bool withFocus = false) const
    {
        std::vector<UINT> codes;
        for (const Note& n : notes)
            if (withFocus || (n.code != NM_SETFOCUS && n.code != NM_KILLFOCUS))
                codes.push_back(n.code);
        return codes;
    }
    // Searches from the back for the newest note with this code and gives null if there is none.
    // The pointer goes into notes, so the next notification or a clear() may invalidate it.
    const Note* Last(UINT code) const
    {
        for (auto it = notes.rbegin(); it != notes.rend(); ++it)
            if (it->code == code)
                return &*it;
        return nullptr;
    }

    std::vector<Note> notes;
    Answer answer;
};

// Owns a popup parent and the tree inside it. A test calls Make first, then drives the tree
// through messages and reads what the parent recorded.
class TreeListTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP, RECT{0, 0, 600, 400}, nullptr, 0));
    }
    void TearDown() override
    {
        // The child goes before its parent. This also runs after a test that has already destroyed
        // the tree itself.
        tree.DestroyWindow();
        parent.DestroyWindow();
    }

    // A failed ASSERT here leaves only this helper, so the test body would still go on.
    void Make(DWORD style = 0, int width = 300, int height = 200)
    {
        ASSERT_TRUE(tree.Create(WS_VISIBLE | style, RECT{0, 0, width, height}, &parent, 100));
    }

    HTREEITEM Insert(HTREEITEM parentItem, const char* text, HTREEITEM after = TVI_LAST, UINT state = 0)
    {
        TVINSERTSTRUCTA insert{};
        insert.hParent = parentItem;
        insert.hInsertAfter = after;
        // The state is announced in the mask only when one is given, so a plain insert leaves the
        // state to the control.
        insert.item.mask = TVIF_TEXT | (state ? TVIF_STATE : 0);
        insert.item.pszText = const_cast<char*>(text);
        insert.item.state = state;
        insert.item.stateMask = state;
        return static_cast<HTREEITEM>(tree.SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    }

    HTREEITEM Next(HTREEITEM item, UINT code) const
    {
        return static_cast<HTREEITEM>(tree.SendMessage(TVM_GETNEXTITEM, code, item));
    }

    // Walks from the first child along the siblings. It gives direct children only, in display
    // order, whether or not the branch is open.
    std::vector<HTREEITEM> Children(HTREEITEM item) const
    {
        std::vector<HTREEITEM> out;
        for (HTREEITEM h = Next(item, TVGN_CHILD); h; h = Next(h, TVGN_NEXT))
            out.push_back(h);
        return out;
    }

    std::string Text(HTREEITEM item, int column = 0) const
    {
        // The zeroed buffer makes a failed request read as an empty string.
        char buffer[300] = {};
        TVITEMA get{};
        get.mask = TVIF_TEXT | TLIF_COLUMN;
        get.hItem = item;
        get.pszText = buffer;
        get.cchTextMax = sizeof buffer;
        get.cChildren = column;
        tree.SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get));
        return buffer;
    }

    LRESULT Expand(HTREEITEM item, UINT code) { return tree.SendMessage(TVM_EXPAND, code, item); }
    LRESULT Select(HTREEITEM item) { return tree.SendMessage(TVM_SELECTITEM, TVGN_CARET, item); }
    HTREEITEM Caret() const { return Next(0, TVGN_CARET); }
    int TopRow() const
    {
        HTREEITEM first = Next(0, TVGN_FIRSTVISIBLE);
        return static_cast<int>(tree.SendMessage(TLM_GETROWOFITEM, 0, first));
    }
    int ColumnWidth(int column) const
    {
        return static_cast<int>(tree.SendMessage(TLM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), -1));
    }
    // The same bits serve as mask and as value, so the call switches them on and names no others
    // to change.
    void SetExStyle(DWORD bits) { tree.SendMessage(TVM_SETEXTENDEDSTYLE, bits, static_cast<LPARAM>(bits)); }

    CTreeParent parent;
    CTreeListCtrl tree;
};
