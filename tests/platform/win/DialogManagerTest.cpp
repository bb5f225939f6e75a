// The dialog manager: Tab order and its focus messages, groups, Enter, Escape, mnemonics.
#include "tools/fixtures/WinTestApp.h"

#include "platform/win/Button.h"
#include "platform/win/Dialog.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Edit.h"
#include "platform/win/Static.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {
// A modeless dialog that records its commands and focus messages of its controls.
class CKeysDialog : public CDialog {
public:
    // Logs the click before the base class acts on it, so a click is on record whatever OnOK or
    // OnCancel then does. LOWORD is the control's id and HIWORD the notification code.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Clicks only: edit boxes also report their focus and changes.
        if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
            commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return CDialog::WindowProc(message, wParam, lParam);
    }
    // Neither override calls the base class, so Enter and Escape are only counted and the dialog
    // stays open for the next key of the same test.
    void OnOK() override { ++oks; }
    void OnCancel() override { ++cancels; }
    std::vector<std::pair<int, int>> commands;
    int oks = 0;
    int cancels = 0;
};

// Records the focus messages of any window it is subclassed onto.
struct FocusLog {
    // One list serves all the spies of a test, so the order of messages between different windows
    // can be checked too.
    std::vector<std::pair<HWND, UINT>> entries;
};
class CFocusSpy : public CWnd {
public:
    // The log is not owned. It is written on focus messages, so it has to outlive the time the spy
    // is subclassed.
    explicit CFocusSpy(FocusLog* log) : m_log(log) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The message is noted first and then passed on, so the control still gains or loses the
        // focus as it would without a spy.
        if (message == WM_SETFOCUS || message == WM_KILLFOCUS)
            m_log->entries.emplace_back(m_hWnd, message);
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    FocusLog* m_log;
};

// The Qt widget that has the keys when the window has the focus.
QWidget* KeyTarget(CWnd* wnd)
{
    // sendEvent delivers to exactly the widget it is given and does not follow a focus proxy, so a
    // widget that hands its keys to an inner one has to be resolved here.
    QWidget* widget = wnd->GetWidget();
    return widget->focusProxy() ? widget->focusProxy() : widget;
}

// The caller names the window that has the focus; nothing here checks it. sendEvent is
// synchronous, so the effects of the key can be tested as soon as this returns.
void Press(CWnd* focus, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(KeyTarget(focus), &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    // The release goes to the window that got the press, even when the press has moved the focus
    // elsewhere.
    QApplication::sendEvent(KeyTarget(focus), &release);
}

// Each test starts with an empty, visible, modeless dialog and adds its own controls. The order of
// the Add calls matters, because it becomes the Tab and group order.
class DialogKeysTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        RegisterDialogTemplate(950, DialogTemplate{400, 300, WS_POPUP, "keys"});
        ASSERT_TRUE(dialog.Create(950, nullptr));
        dialog.ShowWindow(SW_SHOW);
    }
    // The id picks the row: id 11 lies from y 340 to 364, id 12 from 370 to 394, so neighbouring
    // ids do not overlap. A value passed for extra replaces WS_TABSTOP instead of adding to it.
    CEdit* AddEdit(int id, const char* text = "", DWORD extra = WS_TABSTOP)
    {
        auto* edit = new CEdit;
        // Ownership is taken before Create, so the object is freed even when creation fails.
        owned.emplace_back(edit);
        EXPECT_TRUE(edit->Create(WS_VISIBLE | extra, CRect(10, 10 + 30 * id, 200, 34 + 30 * id), &dialog, id));
        edit->SetWindowText(text);
        return edit;
    }
    // Unlike AddEdit this adds no WS_TABSTOP; the caller gives it where wanted. The row is id
    // modulo 8, so id 21 starts at y 10 + 30 * 5 = 160, and ids that differ by 8 would share a
    // place.
    CButton* AddButton(int id, const char* text, DWORD style)
    {
        auto* button = new CButton;
        owned.emplace_back(button);
        EXPECT_TRUE(button->Create(text, WS_VISIBLE | style, CRect(220, 10 + 30 * (id % 8), 380, 34 + 30 * (id % 8)),
                                   &dialog, id));
        return button;
    }
    // The window must exist already. Once subclassed, looking up its handle gives the spy and not
    // the control, so tests that use spies compare handles instead of pointers.
    void Spy(CWnd* wnd)
    {
        auto* spy = new CFocusSpy(&focusLog);
        spies.emplace_back(spy);
        spy->SubclassWindow(wnd->m_hWnd);
    }
    // The spies let go of their windows before the dialog destroys them. The control objects in
    // owned are still alive at that point and are freed later with the fixture.
    void TearDown() override
    {
        for (auto& spy : spies)
            spy->Detach();
        dialog.DestroyWindow();
    }

    CKeysDialog dialog;
    std::vector<std::unique_ptr<CWnd>> owned;
    std::vector<std::unique_ptr<CFocusSpy>> spies;
    FocusLog focusLog;
};
}  // namespace

TEST_F(DialogKeysTest, TabAndShiftTabWalkTheTabStopsInCreationOrderWithFocusMessages)
{
    CEdit* a = AddEdit(11, "aaa");
    CEdit* disabled = AddEdit(12);
    // This edit box has WS_TABSTOP, so being disabled is the one reason for Tab to pass over it.
    disabled->EnableWindow(FALSE);
    CEdit* b = AddEdit(13, "bbb");
    CStatic label;
    // The label is enabled but has no WS_TABSTOP, which is the other reason to be passed over.
    ASSERT_TRUE(label.Create("label", WS_VISIBLE, CRect(0, 0, 50, 20), &dialog, 14));
    CEdit* c = AddEdit(15, "ccc");
    CButton* check = AddButton(16, "check", BS_AUTOCHECKBOX | WS_TABSTOP);
    CButton* ok = AddButton(IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP);
    for (CWnd* w : std::initializer_list<CWnd*>{a, b, c, check, ok})
        Spy(w);
    a->SetFocus();
    // Drops what the SetFocus above logged.
    focusLog.entries.clear();

    struct Step {
        bool back;
        CWnd* expected;
    };
    // Five steps forward go from a through b, c, check and ok and wrap round to a. The two steps
    // back wrap the other way, from a to ok, and go on to check.
    const Step steps[] = {{false, b}, {false, c}, {false, check}, {false, ok}, {false, a}, {true, ok}, {true, check}};
    CWnd* focus = a;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.expected->GetDlgCtrlID());
        focusLog.entries.clear();
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still
        // set.
        Press(focus, step.back ? Qt::Key_Backtab : Qt::Key_Tab, step.back ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_EQ(CWnd::GetFocus()->m_hWnd, step.expected->m_hWnd);  // the spy answers for it
        // The whole log is compared, so the old window must lose the focus before the new one gets
        // it, and no other spied window may see a focus message in between.
        EXPECT_EQ(
            focusLog.entries,
            (std::vector<std::pair<HWND, UINT>>{{focus->m_hWnd, WM_KILLFOCUS}, {step.expected->m_hWnd, WM_SETFOCUS}}));
        focus = step.expected;
    }
    // An edit box reached by Tab selects its text; the check box kept its state.
    Press(focus, Qt::Key_Backtab, Qt::ShiftModifier);
    // The loop ended on check, and the Backtab before this moved to c. The focus is read afresh
    // here, so this one goes from c to b.
    Press(CWnd::GetFocus(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(CWnd::GetFocus()->m_hWnd, b->m_hWnd);
    EXPECT_EQ(b->GetLineEdit()->selectedText(), QString("bbb"));
    EXPECT_EQ(check->GetCheck(), BST_UNCHECKED);
    // Tab passed over the default button more than once, which must not press it.
    EXPECT_EQ(dialog.oks, 0);
}

TEST_F(DialogKeysTest, EnterPressesTheFocusedOrDefaultButtonAndEscapeCancels)
{
    CEdit* edit = AddEdit(11);
    AddButton(IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP);
    CButton* other = AddButton(7, "Other", BS_PUSHBUTTON | WS_TABSTOP);
    CButton* third = AddButton(8, "Third", BS_PUSHBUTTON | WS_TABSTOP);
    // The answer packs two values: the default button's id in the low word and DC_HASDEFID in the
    // high word.
    EXPECT_EQ(dialog.GetDefID(), static_cast<DWORD>(MAKELPARAM(IDOK, DC_HASDEFID)));
    edit->SetFocus();
    Press(edit, Qt::Key_Return);
    EXPECT_EQ(dialog.oks, 1);
    // DM_SETDEFID moves the default: Enter in the edit box now presses it.
    dialog.SendMessage(DM_SETDEFID, 7);
    // Moving the default swaps the two button styles. BS_TYPEMASK cuts away the other style bits,
    // such as WS_TABSTOP, before comparing.
    EXPECT_EQ(dialog.GetDlgItem(IDOK)->GetStyle() & BS_TYPEMASK, BS_PUSHBUTTON);
    EXPECT_EQ(other->GetStyle() & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    dialog.commands.clear();
    Press(edit, Qt::Key_Return);
    EXPECT_EQ(dialog.commands, (std::vector<std::pair<int, int>>{{7, BN_CLICKED}}));
    // A focused push button takes Enter itself.
    third->SetFocus();
    dialog.commands.clear();
    Press(third, Qt::Key_Return);
    // Button 7 is still the default here, so the 8 shows that the focused button goes before it.
    EXPECT_EQ(dialog.commands, (std::vector<std::pair<int, int>>{{8, BN_CLICKED}}));
    // A disabled default button makes Enter do nothing.
    other->EnableWindow(FALSE);
    // The focus has to leave the third button, which would otherwise take the Enter itself.
    edit->SetFocus();
    dialog.commands.clear();
    Press(edit, Qt::Key_Return);
    // Enter does not fall back to the OK button, although that one is still enabled.
    EXPECT_TRUE(dialog.commands.empty());
    Press(edit, Qt::Key_Escape);
    // The dialog has no Cancel button, yet Escape arrives as a click with the id IDCANCEL.
    EXPECT_EQ(dialog.commands, (std::vector<std::pair<int, int>>{{IDCANCEL, BN_CLICKED}}));
    EXPECT_EQ(dialog.cancels, 1);
}

TEST_F(DialogKeysTest, ArrowsMoveWithinAGroupAndCheckRadioButtons)
{
    // WS_GROUP opens a group that runs until the next control with WS_GROUP, so 21, 22 and 23
    // belong together and 24 begins the next group.
    CButton* r1 = AddButton(21, "one", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP);
    CButton* r2 = AddButton(22, "two", BS_AUTORADIOBUTTON);
    CButton* r3 = AddButton(23, "three", BS_AUTORADIOBUTTON);
    CButton* after = AddButton(24, "after", BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP);
    r1->SendMessage(BM_CLICK);
    EXPECT_EQ(r1->GetCheck(), BST_CHECKED);
    r1->SetFocus();
    Press(r1, Qt::Key_Down);
    // Pointers can be compared here because no spy is subclassed onto these buttons.
    EXPECT_EQ(CWnd::GetFocus(), r2);
    EXPECT_EQ(r2->GetCheck(), BST_CHECKED);
    EXPECT_EQ(r1->GetCheck(), BST_UNCHECKED);
    Press(r2, Qt::Key_Down);
    // The first Down went from r2 to r3. From r3 the next control in order would be the push
    // button, but that is in another group, so the focus returns to r1.
    Press(r3, Qt::Key_Down);  // wraps inside the group
    EXPECT_EQ(CWnd::GetFocus(), r1);
    Press(r1, Qt::Key_Up);
    EXPECT_EQ(CWnd::GetFocus(), r3);
    EXPECT_EQ(r3->GetCheck(), BST_CHECKED);
    EXPECT_EQ(r2->GetCheck(), BST_UNCHECKED);
    // Tab, unlike the arrows, leaves the group.
    Press(r3, Qt::Key_Tab);
    EXPECT_EQ(CWnd::GetFocus(), after);
}

TEST_F(DialogKeysTest, MnemonicsFocusTheLabelledControlOrPressTheButton)
{
    CStatic label;
    // A label cannot take the focus itself, so its mnemonic goes to the control made after it. The
    // label therefore has to be created just before the edit box.
    ASSERT_TRUE(label.Create("&Name", WS_VISIBLE, CRect(0, 0, 50, 20), &dialog, 30));
    CEdit* name = AddEdit(31);
    CEdit* other = AddEdit(32);
    CButton* save = AddButton(33, "&Save", BS_PUSHBUTTON | WS_TABSTOP);
    CButton* check = AddButton(34, "Chec&k", BS_AUTOCHECKBOX | WS_TABSTOP);
    other->SetFocus();
    Press(other, Qt::Key_N, Qt::AltModifier, "n");
    EXPECT_EQ(CWnd::GetFocus(), name);
    Press(name, Qt::Key_S, Qt::AltModifier, "s");
    // The button is pressed from the edit box, where the letter needs Alt.
    EXPECT_EQ(dialog.commands, (std::vector<std::pair<int, int>>{{33, BN_CLICKED}}));
    // On a button (which takes no characters) the plain letter is enough.
    save->SetFocus();
    Press(save, Qt::Key_K, Qt::NoModifier, "k");
    EXPECT_EQ(check->GetCheck(), BST_CHECKED);
    // In an edit box a plain letter is typing.
    name->SetFocus();
    Press(name, Qt::Key_S, Qt::NoModifier, "s");
    EXPECT_EQ(dialog.commands.size(), 2u);  // the save button's, then the check box's
}
