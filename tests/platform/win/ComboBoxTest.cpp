// The combo box: its messages, the order of its notifications for mouse and keys, its edit box,
// its height and the focus.
#include "tools/fixtures/WinTestApp.h"

#include "platform/win/ComboBox.h"
#include "platform/win/Edit.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {
class ComboTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 400, 300), WS_VISIBLE));
    }
    // The combo box notifications the parent heard since the last call.
    std::vector<int> Heard()
    {
        std::vector<int> codes;
        for (const auto& e : parent.Only({WM_COMMAND}))
            if (LOWORD(e.wParam) == 30)
                codes.push_back(HIWORD(e.wParam));
        parent.log.clear();
        return codes;
    }
    void Fill(CComboBox& combo)
    {
        for (const char* text : {"父亲的名字", "母亲的名字", "学号", "歌曲", "电影"})
            combo.AddString(text);
        parent.log.clear();
    }
    static void Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(widget, &press);
    }
    static void Click(QWidget* widget, QPoint at)
    {
        SendMouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
        SendMouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
    }
    CRecorderWnd parent;
};

std::string Selected(const CComboBox& combo)
{
    std::string text;
    combo.GetWindowText(text);
    return text;
}
}  // namespace

TEST_F(ComboTest, MessagesKeepTheItemsAndTheSelectionWithoutNotifying)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 160, 200), &parent, 30));
    EXPECT_EQ(combo.AddString("一"), 0);
    EXPECT_EQ(combo.AddString("三"), 1);
    EXPECT_EQ(combo.InsertString(1, "二"), 1);
    EXPECT_EQ(combo.InsertString(-1, "四"), 3);
    EXPECT_EQ(combo.InsertString(9, "九"), CB_ERR);
    EXPECT_EQ(combo.GetCount(), 4);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(combo.SetCurSel(2), 2);
    EXPECT_EQ(Selected(combo), "三");
    EXPECT_EQ(combo.SetItemData(2, 0xBEEF), TRUE);
    EXPECT_EQ(combo.GetItemData(2), 0xBEEFu);
    // The selection follows its item when others come and go.
    EXPECT_EQ(combo.InsertString(0, "零"), 0);
    EXPECT_EQ(combo.GetCurSel(), 3);
    EXPECT_EQ(combo.DeleteString(1), 4);
    EXPECT_EQ(combo.GetCurSel(), 2);
    std::string text;
    combo.GetLBText(2, text);
    EXPECT_EQ(text, "三");
    EXPECT_EQ(combo.GetLBTextLen(2), 2);
    char buffer[16];
    EXPECT_EQ(combo.GetLBText(7, buffer), CB_ERR);
    EXPECT_EQ(combo.GetItemData(7), static_cast<uintptr_t>(CB_ERR));
    EXPECT_EQ(combo.DeleteString(2), 3);  // the selected one
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(combo.SetCurSel(-1), CB_ERR);
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_TRUE(Heard().empty());  // the program's own changes are not announced
    EXPECT_EQ(combo.LimitText(4), CB_ERR);  // a drop-down list has no edit box
    // The window is the field; its given height is the field with the dropped list.
    CRect window, dropped;
    combo.GetWindowRect(&window);
    combo.GetDroppedControlRect(&dropped);
    EXPECT_EQ(window.Height(), combo.SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(-1)));
    EXPECT_LT(window.Height(), 40);
    EXPECT_EQ(dropped.Height(), 190);
    EXPECT_EQ(dropped.TopLeft(), window.TopLeft());
}

TEST_F(ComboTest, NotificationsComeInTheSystemsOrder)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 160, 200), &parent, 30));
    Fill(combo);
    combo.SetCurSel(0);
    // The mouse: a click drops the list, a click on an item takes it.
    Click(combo.GetWidget(), QPoint(20, 8));
    EXPECT_TRUE(combo.GetDroppedState());
    QWidget* list = QApplication::activePopupWidget();
    ASSERT_NE(list, nullptr);
    const int item = static_cast<int>(combo.SendMessage(CB_GETITEMHEIGHT));
    Click(list, QPoint(20, 1 + 2 * item + item / 2));
    EXPECT_EQ(Heard(), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(Selected(combo), "学号");
    // F4, arrows in the dropped list (each a change), Enter.
    Press(combo.GetWidget(), Qt::Key_F4);
    list = QApplication::activePopupWidget();
    ASSERT_NE(list, nullptr);
    Press(list, Qt::Key_Down);
    Press(list, Qt::Key_Down);
    Press(list, Qt::Key_Return);
    EXPECT_EQ(Heard(), (std::vector<int>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
    EXPECT_EQ(combo.GetCurSel(), 4);
    // Escape leaves the list without taking anything.
    Press(combo.GetWidget(), Qt::Key_Down, Qt::AltModifier);
    Press(QApplication::activePopupWidget(), Qt::Key_Escape);
    EXPECT_EQ(Heard(), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // Arrows on the closed box.
    Press(combo.GetWidget(), Qt::Key_Up);
    EXPECT_EQ(Heard(), (std::vector<int>{CBN_SELENDOK, CBN_SELCHANGE}));
    EXPECT_EQ(Selected(combo), "歌曲");
    // The focus leaving.
    CRecorderWnd other;
    ASSERT_TRUE(other.CreateChild(&parent, 31, CRect(200, 10, 250, 30)));
    other.SetFocus();
    EXPECT_EQ(Heard(), (std::vector<int>{CBN_KILLFOCUS}));
}

TEST_F(ComboTest, ADropDownTakesTypedTextInItsEditBox)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 160, 200), &parent, 30));
    Fill(combo);
    CWnd* edit = combo.GetDlgItem(kComboEditId);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(combo.LimitText(4));
    combo.SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), edit);
    Heard();
    auto* input = static_cast<CEdit*>(edit)->GetLineEdit();
    ASSERT_NE(input, nullptr);
    for (const char* typed : {"a", "b"}) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString::fromUtf8(typed));
        QApplication::sendEvent(input, &key);
    }
    EXPECT_EQ(Heard(), (std::vector<int>{CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE}));
    EXPECT_EQ(Selected(combo), "ab");
    input->insert(QString::fromUtf8(u8"中文"));  // 6 bytes into a 4-byte box: one character fits
    EXPECT_EQ(Selected(combo), "ab中");
    // A click on the button drops the list; the chosen item's text reaches the edit box after
    // CBN_SELCHANGE, as on the system.
    Click(combo.GetWidget(), QPoint(140, 8));
    ASSERT_TRUE(combo.GetDroppedState());
    std::string seenAtSelChange;
    parent.handler = [&](UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_COMMAND && HIWORD(w) == CBN_SELCHANGE)
            combo.GetWindowText(seenAtSelChange);
        return std::nullopt;
    };
    const int item = static_cast<int>(combo.SendMessage(CB_GETITEMHEIGHT));
    Click(QApplication::activePopupWidget(), QPoint(20, 1 + item / 2));
    parent.handler = nullptr;
    EXPECT_EQ(seenAtSelChange, "ab中");
    EXPECT_EQ(Selected(combo), "父亲的名字");
    EXPECT_EQ(combo.GetCurSel(), 0);
}

// The forms give their question lists WS_VSCROLL, as the system's templates do: it is the dropped
// list's, and the field shows no scroll bar of its own beside its button.
TEST_F(ComboTest, TheScrollBarStyleIsTheListsNotTheFields)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE, CRect(10, 10, 145, 310), &parent, 30));
    Fill(combo);
    CRect window, client;
    combo.GetWindowRect(&window);
    combo.GetClientRect(&client);
    EXPECT_EQ(client.Width(), window.Width()) << "no bar takes the field's right edge";
}
