// Tree-list in-place editing: the editor over a cell and the per-column editors.
#include "TreeListFixture.h"

#include "lobby/rooms/treelist/TreeListEditor.h"
#include "platform/win/Edit.h"
#include "tests/fixtures/TestCanvas.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {
// TLM_SETCOLUMNEDITMODE's packed word.
WPARAM EditMode(int column, int kind, int flags, char separator = 0, int count = 0)
{
    // From the low bit up: seven bits of flags, three of kind, six of column, eight of separator
    // and eight of choice count. EditMode(1, 4, 0x01, ';', 3) gives 0x033B0601. The separator is
    // made unsigned first, as a negative char would set all the bits above it.
    return static_cast<WPARAM>(flags & 0x7F) | (static_cast<WPARAM>(kind & 7) << 7) |
        (static_cast<WPARAM>(column & 0x3F) << 10) |
        (static_cast<WPARAM>(static_cast<unsigned char>(separator)) << 16) | (static_cast<WPARAM>(count & 0xFF) << 24);
}
}  // namespace

// Fixture for editing: MakeCells builds a tree of two columns and two rows with the cell in column
// 1 of the first row selected, and Key then types into the tree. Keys for an editor that is
// already open have to go to the editor's own input widget instead.
class TreeListEditTest : public TreeListTest {
protected:
    void MakeCells(DWORD style = TVS_EDITLABELS)
    {
        Make(style, 400, 200);
        SetExStyle(TLS_EX_CELLSELECT);
        tree.InsertColumn(0, nullptr, -1, 150);
        tree.InsertColumn(1, nullptr, -1, 150);
        item = Insert(TVI_ROOT, "item");
        Insert(TVI_ROOT, "next");
        Canvas canvas(400, 200, RGB(255, 255, 255));
        tree.SendMessage(WM_PAINT, reinterpret_cast<WPARAM>(&canvas.dc));
        tree.SendMessage(TLM_SELECTCELL, 1, item);
    }
    void Key(int qtKey, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
        QApplication::sendEvent(tree.GetWidget(), &press);
    }
    CEdit* Editor() const
    {
        // The cast makes this null for an editor that is not a CEdit as well as for none at all,
        // so tests of the drop-down columns look the window up as a CWnd.
        return dynamic_cast<CEdit*>(
            CWnd::FromHandlePermanent(reinterpret_cast<HWND>(tree.SendMessage(TVM_GETEDITCONTROL))));
    }
    UINT CellState(int column) const { return tree.GetItemState(item, 0xFFFFFFFF, column); }

    // The first row's item. MakeCells sets it; a test that calls Make itself has to set it too.
    HTREEITEM item = 0;
};

TEST_F(TreeListEditTest, ReturnStepsAChoiceColumnToTheNextChoiceWrappingToTheFirst)
{
    MakeCells();
    const char choices[] = "one;two;three";
    // Kind 4 with three choices split at ';'. Starting from "three", the last one, the first
    // Return has to wrap to "one" and the second goes on to "two".
    ASSERT_EQ(tree.SendMessage(TLM_SETCOLUMNEDITMODE, EditMode(1, 4, 0x01, ';', 3), reinterpret_cast<LPARAM>(choices)),
              1);
    tree.SetItem(item, 1, TVIF_TEXT, "three", 0, 0, 0, 0, 0);
    Key(Qt::Key_Return);
    EXPECT_EQ(Text(item, 1), "one");
    ASSERT_TRUE(parent.Last(TLN_VALUECHANGED));
    EXPECT_EQ(parent.Last(TLN_VALUECHANGED)->text, "one");
    Key(Qt::Key_Return);
    EXPECT_EQ(Text(item, 1), "two");
}

TEST_F(TreeListEditTest, ReturnTogglesACheckColumnAndTellsTheParent)
{
    MakeCells();
    ASSERT_EQ(tree.SendMessage(TLM_SETCOLUMNEDITMODE, EditMode(1, 6, 0x01), 0), 1);
    EXPECT_NE(tree.SendMessage(TVM_GETIMAGELIST, TLSIL_CHECKS), 0);
    // The state image index sits in bits 12 to 15: 0x1000 is image 1 and 0x2000 image 2, the two
    // that Return switches between.
    tree.SetItemState(item, 1, 0x1000, TVIS_STATEIMAGEMASK);
    Key(Qt::Key_Return);
    EXPECT_EQ(CellState(1) & TVIS_STATEIMAGEMASK, 0x2000u);
    ASSERT_TRUE(parent.Last(TLN_CHECKCHANGED));
    EXPECT_EQ(parent.Last(TLN_CHECKCHANGED)->newItem, item);
    Key(Qt::Key_Return);
    EXPECT_EQ(CellState(1) & TVIS_STATEIMAGEMASK, 0x1000u);
    // A check kind is refused for the tree column.
    EXPECT_EQ(tree.SendMessage(TLM_SETCOLUMNEDITMODE, EditMode(0, 6, 0x01), 0), 0);
}

TEST_F(TreeListEditTest, TypingALetterOpensTheEditBoxWithTheLetterInPlaceOfTheText)
{
    MakeCells();
    tree.SendMessage(TLM_SETCOLUMNEDITMODE, EditMode(1, 1, 0x01), 0);
    tree.SetItem(item, 1, TVIF_TEXT, "old text", 0, 0, 0, 0, 0);
    Key(Qt::Key_A, "a");
    CEdit* editor = Editor();
    ASSERT_TRUE(editor);
    std::string text;
    editor->GetWindowText(text);
    EXPECT_EQ(text, "a");
    ASSERT_TRUE(parent.Last(TVN_BEGINLABELEDITA));
    // The parent is told the cell's old text although the box already holds the typed letter.
    EXPECT_EQ(parent.Last(TVN_BEGINLABELEDITA)->text, "old text");
    // Return accepts the new text.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return goes to the box's input widget, not through Key, which would send it to the tree.
    QApplication::sendEvent(editor->GetInputWidget(), &enter);
    EXPECT_EQ(Text(item, 1), "a");
    ASSERT_TRUE(parent.Last(TVN_ENDLABELEDITA));
    EXPECT_EQ(parent.Last(TVN_ENDLABELEDITA)->text, "a");
}

TEST_F(TreeListEditTest, EscapeKeepsTheOldTextAndEndsWithNoText)
{
    MakeCells();
    HWND editorHwnd = reinterpret_cast<HWND>(tree.SendMessage(TVM_EDITLABELA, 1, item));
    ASSERT_TRUE(editorHwnd);
    CEdit* editor = Editor();
    ASSERT_TRUE(editor);
    editor->SetWindowText("changed");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(editor->GetInputWidget(), &escape);
    ASSERT_TRUE(parent.Last(TVN_ENDLABELEDITA));
    // A null text, not "changed", tells the parent that the edit was cancelled.
    EXPECT_TRUE(parent.Last(TVN_ENDLABELEDITA)->textNull);
    EXPECT_EQ(Text(item, 1), "");
    EXPECT_FALSE(editor->IsWindowVisible());
}

TEST_F(TreeListEditTest, EditingNeedsTheEditLabelsStyle)
{
    MakeCells(0);
    EXPECT_EQ(tree.SendMessage(TVM_EDITLABELA, 1, item), 0);
    tree.SendMessage(TLM_SETCOLUMNEDITMODE, EditMode(1, 1, 0x01), 0);
    Key(Qt::Key_A, "a");
    EXPECT_EQ(tree.SendMessage(TVM_GETEDITCONTROL), 0);
}

TEST_F(TreeListEditTest, LosingTheFocusAcceptsTheEdit)
{
    MakeCells();
    // Focus moves only between windows that are shown, and this test depends on the editor having
    // it and then losing it.
    parent.ShowWindow(SW_SHOW);
    CRecorderWnd other;
    ASSERT_TRUE(other.CreateChild(&parent, 200, RECT{0, 300, 50, 320}));
    ASSERT_TRUE(tree.SendMessage(TVM_EDITLABELA, 0, item));
    CEdit* editor = Editor();
    ASSERT_TRUE(editor);
    editor->SetWindowText("renamed");
    other.SetFocus();
    EXPECT_EQ(Text(item, 0), "renamed");
    // The editor outlives the edit and is only hidden, so a nonzero TVM_GETEDITCONTROL does not
    // mean that an edit is running; its visibility has to be asked for too.
    EXPECT_EQ(tree.SendMessage(TVM_GETEDITCONTROL), reinterpret_cast<LRESULT>(editor->GetSafeHwnd()));
    EXPECT_FALSE(editor->IsWindowVisible());
    ASSERT_TRUE(parent.Last(TVN_ENDLABELEDITA));
    EXPECT_EQ(parent.Last(TVN_ENDLABELEDITA)->text, "renamed");
    other.DestroyWindow();
}

TEST_F(TreeListEditTest, ARefusedBeginCancelsTheEdit)
{
    MakeCells();
    // A nonzero answer to the begin notification refuses the edit, and TVM_EDITLABELA then gives
    // no editor handle.
    parent.answer = [](const Note& n, NMHDR*) -> LRESULT { return n.code == TVN_BEGINLABELEDITA; };
    EXPECT_EQ(tree.SendMessage(TVM_EDITLABELA, 1, item), 0);
    CEdit* editor = Editor();
    EXPECT_TRUE(!editor || !editor->IsWindowVisible());
}

TEST_F(TreeListEditTest, ADropListColumnOffersItsChoicesAndGivesTheChosenOnesImage)
{
    MakeCells();
    const char choices[] = "red,green,blue";
    ASSERT_EQ(tree.SendMessage(TLM_SETCOLUMNEDITMODE, EditMode(1, 3, 0x01, ',', 3), reinterpret_cast<LPARAM>(choices)),
              1);
    // 5 is the image of the first choice and the others count on from it, so "blue", choice 2,
    // gets image 7.
    EXPECT_EQ(tree.SendMessage(TLM_SETCOLUMNCHOICEIMAGE, 1, 5), 1);
    tree.SetItem(item, 1, TVIF_TEXT, "green", 0, 0, 0, 0, 0);
    Key(Qt::Key_Return);
    CWnd* combo = CWnd::FromHandlePermanent(reinterpret_cast<HWND>(tree.SendMessage(TVM_GETEDITCONTROL)));
    ASSERT_TRUE(combo);
    // The list opens on the choice equal to the cell's text: "green" is index 1.
    EXPECT_EQ(combo->SendMessage(CB_GETCURSEL), 1);
    combo->SendMessage(CB_SETCURSEL, 2);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(combo->GetWidget()->focusProxy(), &enter);
    EXPECT_EQ(Text(item, 1), "blue");
    TVITEMA get{};
    get.mask = TVIF_IMAGE | TLIF_COLUMN;
    get.hItem = item;
    // With TLIF_COLUMN set, cChildren carries the column number in place of a child count.
    get.cChildren = 1;
    tree.SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get));
    EXPECT_EQ(get.iImage, 5 + 2);
    // Return with edit flag 0x01 goes on to the next row, in the same column.
    EXPECT_EQ(tree.SendMessage(TVM_GETNEXTITEM, TLGN_CARETCOLUMN, 0), 1);
    EXPECT_EQ(Caret(), Next(item, TVGN_NEXT));
}

TEST_F(TreeListEditTest, NoEditorOpensOnAColumnTheParentDeletesWhileItOpens)
{
    struct Case {
        const char* name;
        UINT code;  // the notification in which the parent deletes the column
        bool byKey;  // opened by Return in a drop-down list column, else by TVM_EDITLABELA
        bool begun;  // TVN_BEGINLABELEDITA was sent before the column went
    } cases[] = {
        {"while the item is selected", TVN_SELCHANGEDA, false, false},
        {"while its call-back text is asked", TVN_GETDISPINFOA, false, false},
        {"while the edit begins", TVN_BEGINLABELEDITA, false, true},
        {"while the column editor's edit begins", TVN_BEGINLABELEDITA, true, true},
        {"while the editor takes the focus", NM_KILLFOCUS, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree.DestroyWindow();
        parent.notes.clear();
        parent.answer = nullptr;
        MakeCells();
        parent.ShowWindow(SW_SHOW);
        // A call-back text makes the tree ask the parent for it while the editor opens, which the
        // TVN_GETDISPINFOA case needs.
        tree.SetItem(item, 1, TVIF_TEXT, LPSTR_TEXTCALLBACKA, 0, 0, 0, 0, 0);
        const char choices[] = "red,green";
        tree.SendMessage(TLM_SETCOLUMNEDITMODE, EditMode(1, 3, 0x01, ',', 2), reinterpret_cast<LPARAM>(choices));
        // Moves the caret off item first, so that editing it has to select it again and sends
        // TVN_SELCHANGEDA.
        if (c.code == TVN_SELCHANGEDA)
            Select(Next(item, TVGN_NEXT));
        parent.notes.clear();
        parent.answer = [&](const Note& n, NMHDR*) -> LRESULT {
            // Acts only while both columns are there, so a notification that comes again deletes
            // nothing more.
            if (n.code == c.code && tree.SendMessage(TLM_GETCOLUMNCOUNT) == 2)
                tree.SendMessage(TLM_DELETECOLUMN, 1);
            return 0;
        };
        if (c.byKey) {
            Key(Qt::Key_Return);
        } else {
            EXPECT_EQ(tree.SendMessage(TVM_EDITLABELA, 1, item), 0);
        }
        parent.answer = nullptr;
        EXPECT_EQ(tree.SendMessage(TLM_GETCOLUMNCOUNT), 1);
        CWnd* editor = CWnd::FromHandlePermanent(reinterpret_cast<HWND>(tree.SendMessage(TVM_GETEDITCONTROL)));
        EXPECT_TRUE(!editor || !editor->IsWindowVisible());
        // Tells the cases where the column went before the parent heard of an edit from those
        // where it had. The notes were cleared above, so only this edit counts.
        EXPECT_EQ(parent.Last(TVN_BEGINLABELEDITA) != nullptr, c.begun);
    }
}

// Columns the parent changes when told that an edit ended stay as it left them: the delete that
// ended the edit stops, and an accepted text goes to no other column.
TEST_F(TreeListEditTest, ColumnsChangedWhenAnEditEndsStayAsTheParentLeftThem)
{
    struct Case {
        const char* name;
        bool accept;  // the edit ends by Return in the editor, else by deleting its column
        bool deleteAll;  // the parent deletes every column, else column 1
        // Columns left of the four. A delete by the control itself on top of the parent's would
        // leave one fewer than 3.
        int columns;
    } cases[] = {
        {"deleting the column, the parent deletes every column", false, true, 0},
        {"deleting the column, the parent deletes column 1", false, false, 3},
        {"accepting the text, the parent deletes column 1", true, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree.DestroyWindow();
        parent.answer = nullptr;
        Make(TVS_EDITLABELS, 400, 200);
        for (int column = 0; column < 4; ++column)
            tree.InsertColumn(column, nullptr, -1, 80);
        item = Insert(TVI_ROOT, "item");
        const char* texts[] = {"left", "edited", "right"};
        for (int column = 1; column < 4; ++column)
            tree.SetItem(item, column, TVIF_TEXT, texts[column - 1], 0, 0, 0, 0, 0);
        ASSERT_NE(tree.SendMessage(TVM_EDITLABELA, 2, item), 0);
        parent.answer = [&](const Note& n, NMHDR*) -> LRESULT {
            if (n.code != TVN_ENDLABELEDITA)
                return 0;
            if (c.deleteAll)
                while (tree.SendMessage(TLM_GETCOLUMNCOUNT) > 0)
                    tree.SendMessage(TLM_DELETECOLUMN, 0);
            else
                tree.SendMessage(TLM_DELETECOLUMN, 1);
            return 0;
        };
        if (c.accept) {
            CEdit* editor = Editor();
            ASSERT_TRUE(editor);
            editor->SetWindowText("typed");
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(editor->GetInputWidget(), &enter);
        } else {
            // When the parent deletes column 1 meanwhile, "right" moves to index 2. Going on with
            // the delete would remove it in place of "edited", so the call gives up and answers 0.
            EXPECT_EQ(tree.SendMessage(TLM_DELETECOLUMN, 2), 0);
        }
        parent.answer = nullptr;
        ASSERT_TRUE(parent.Last(TVN_ENDLABELEDITA));
        EXPECT_EQ(tree.SendMessage(TLM_GETCOLUMNCOUNT), c.columns);
        const HWND header = reinterpret_cast<HWND>(tree.SendMessage(TLM_GETHEADER));
        // With no columns there is no header to ask, so 0 is taken; otherwise the header's own
        // count has to match the tree's.
        EXPECT_EQ(header ? ::SendMessage(header, HDM_GETITEMCOUNT, 0, 0) : 0, c.columns);
        if (c.columns) {
            // Both texts moved down by one when column 1 went. In the accepting case "typed" is
            // dropped: index 2, where the edit began, is now "right", and "edited" keeps its old
            // text.
            EXPECT_EQ(Text(item, 1), "edited");
            EXPECT_EQ(Text(item, 2), "right");
        }
        // The control goes on from there.
        EXPECT_EQ(tree.InsertColumn(c.columns, nullptr, -1, 50), c.columns);
        EXPECT_EQ(tree.SendMessage(TLM_GETCOLUMNCOUNT), c.columns + 1);
    }
}

TEST_F(TreeListEditTest, TypingIntoAnEditableChoiceColumnReplacesTheText)
{
    MakeCells();
    const char choices[] = "alpha;beta";
    // Kind 2 lets the user type a text that is not among the choices, just as the cell's "other"
    // is not.
    tree.SendMessage(TLM_SETCOLUMNEDITMODE, EditMode(1, 2, 0x01, ';', 2), reinterpret_cast<LPARAM>(choices));
    tree.SetItem(item, 1, TVIF_TEXT, "other", 0, 0, 0, 0, 0);
    Key(Qt::Key_Z, "z");
    CWnd* combo = CWnd::FromHandlePermanent(reinterpret_cast<HWND>(tree.SendMessage(TVM_GETEDITCONTROL)));
    ASSERT_TRUE(combo);
    std::string text;
    combo->GetWindowText(text);
    EXPECT_EQ(text, "z");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(combo->GetWidget()->focusProxy(), &escape);
    // The typed "z" was held by the editor alone, so Escape leaves the cell's text as it was.
    EXPECT_EQ(Text(item, 1), "other");
}
