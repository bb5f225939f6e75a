// The system-control stand-ins: reflection to the child first, owner-drawn buttons and statics,
// check and radio buttons, statics that notify, the edit's limit in GBK bytes, input-method text.
#include "tests/support/TestCanvas.h"
#include "tests/support/WinTestApp.h"

#include "platform/win/Button.h"
#include "platform/win/Edit.h"
#include "platform/win/Static.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
// A parent whose own default handling records what reached it.
class CParentWnd : public CRecorderWnd {
public:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        reachedDefault.push_back(message);
        return CRecorderWnd::DefWindowProc(message, wParam, lParam);
    }
    std::vector<UINT> reachedDefault;
};

// A child that takes its reflected notifications when told to.
class CReflectChild : public CWnd {
public:
    BOOL OnChildNotify(UINT message, WPARAM, LPARAM, LRESULT* result) override
    {
        seen.push_back(message);
        if (!take)
            return FALSE;
        *result = 77;
        return TRUE;
    }
    std::vector<UINT> seen;
    bool take = true;
};

class COwnerDrawButton : public CButton {
public:
    void DrawItem(DRAWITEMSTRUCT* item) override
    {
        ++draws;
        lastState = item->itemState;
        item->hDC->FillSolidRect(&item->rcItem, RGB(200, 0, 0));
    }
    int draws = 0;
    UINT lastState = 0;
};

std::vector<std::pair<int, int>> Commands(const CRecorderWnd& wnd)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& e : wnd.Only({WM_COMMAND}))
        out.emplace_back(LOWORD(e.wParam), HIWORD(e.wParam));
    return out;
}

void CommitText(QWidget* target, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(target, &event);
}
}  // namespace

TEST_F(WinTest, ReflectedNotificationsReachTheChildFirstAndFallBackToTheParent)
{
    CParentWnd parent;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 200, 200), WS_VISIBLE));
    CReflectChild child;
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &parent, 40));
    NMHDR header{child.m_hWnd, 40, 5};
    DRAWITEMSTRUCT draw{ODT_BUTTON, 40, 0, ODA_DRAWENTIRE, 0, child.m_hWnd, nullptr, {0, 0, 20, 20}, 0};
    MEASUREITEMSTRUCT measure{ODT_LISTBOX, 40, 0, 0, 0, 0};
    const LPARAM self = reinterpret_cast<LPARAM>(child.m_hWnd);
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    const Case cases[] = {
        {"command", WM_COMMAND, MAKEWPARAM(40, BN_CLICKED), self},
        {"notify", WM_NOTIFY, 40, reinterpret_cast<LPARAM>(&header)},
        {"colour", WM_CTLCOLORSTATIC, 0, self},
        {"draw", WM_DRAWITEM, 40, reinterpret_cast<LPARAM>(&draw)},
        {"measure", WM_MEASUREITEM, 40, reinterpret_cast<LPARAM>(&measure)},
        {"scroll", WM_VSCROLL, SB_LINEDOWN, self},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool take : {true, false}) {
            child.take = take;
            child.seen.clear();
            parent.reachedDefault.clear();
            const LRESULT result = parent.SendMessage(c.message, c.wParam, c.lParam);
            EXPECT_EQ(child.seen, std::vector<UINT>{c.message});
            if (take) {
                EXPECT_EQ(result, 77);
                EXPECT_TRUE(parent.reachedDefault.empty());
            } else {
                EXPECT_EQ(parent.reachedDefault, std::vector<UINT>{c.message});
            }
        }
    }
    // The window's own bars (no control in lParam) are not reflected.
    child.seen.clear();
    parent.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_TRUE(child.seen.empty());
}

TEST_F(WinTest, OwnerDrawnButtonIsDrawnThroughItsParentsDrawItem)
{
    CRecorderWnd parent;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 200, 200), WS_VISIBLE));
    COwnerDrawButton button;
    ASSERT_TRUE(button.Create("x", WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 60, 40), &parent, 50));
    const QImage shot = button.GetWidget()->grab().toImage();  // paints
    ASSERT_GE(button.draws, 1);
    auto draws = parent.Only({WM_DRAWITEM});
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back().wParam, 50u);
    EXPECT_EQ(shot.pixel(5, 5) & 0xFFFFFF, 0xC80000u);
    button.EnableWindow(FALSE);
    button.GetWidget()->grab();
    EXPECT_TRUE(button.lastState & ODS_DISABLED);
}

TEST_F(WinTest, CheckBoxesAndRadioButtonsKeepTheirStateAndNotify)
{
    CRecorderWnd parent;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 200, 200), WS_VISIBLE));
    CButton check, plainCheck, r1, r2, outside;
    ASSERT_TRUE(check.Create("auto", WS_VISIBLE | BS_AUTOCHECKBOX, CRect(0, 0, 80, 20), &parent, 1));
    ASSERT_TRUE(plainCheck.Create("plain", WS_VISIBLE | BS_CHECKBOX, CRect(0, 20, 80, 40), &parent, 2));
    ASSERT_TRUE(r1.Create("r1", WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP, CRect(0, 40, 80, 60), &parent, 3));
    ASSERT_TRUE(r2.Create("r2", WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(0, 60, 80, 80), &parent, 4));
    ASSERT_TRUE(outside.Create("r3", WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP, CRect(0, 80, 80, 100), &parent, 5));
    outside.SetCheck(BST_CHECKED);
    struct Case {
        CButton* button;
        int check, plain, one, two;
    };
    const Case cases[] = {
        {&check, BST_CHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED},
        {&check, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED},
        {&plainCheck, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED},  // the parent decides
        {&r1, BST_UNCHECKED, BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED},
        {&r2, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_CHECKED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->GetDlgCtrlID());
        parent.log.clear();
        // A real click: press and release inside.
        SendMouse(c.button->GetWidget(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(5, 5));
        SendMouse(c.button->GetWidget(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(5, 5));
        EXPECT_EQ(Commands(parent), (std::vector<std::pair<int, int>>{{c.button->GetDlgCtrlID(), BN_CLICKED}}));
        EXPECT_EQ(check.GetCheck(), c.check);
        EXPECT_EQ(plainCheck.GetCheck(), c.plain);
        EXPECT_EQ(r1.GetCheck(), c.one);
        EXPECT_EQ(r2.GetCheck(), c.two);
        EXPECT_EQ(outside.GetCheck(), BST_CHECKED);  // another group
    }
    EXPECT_EQ(r2.SendMessage(WM_GETDLGCODE), DLGC_BUTTON | DLGC_RADIOBUTTON);
}

TEST_F(WinTest, StaticIsTransparentToTheMouseUnlessItNotifies)
{
    CRecorderWnd parent;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 200, 200), WS_VISIBLE));
    CStatic quiet, notify;
    ASSERT_TRUE(quiet.Create("quiet", WS_VISIBLE, CRect(0, 0, 80, 20), &parent, 60));
    ASSERT_TRUE(notify.Create("notify", WS_VISIBLE | SS_NOTIFY, CRect(0, 30, 80, 50), &parent, 61));
    SendMouse(quiet.GetWidget(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(5, 5));
    EXPECT_EQ(parent.Count(WM_LBUTTONDOWN), 1u);
    EXPECT_TRUE(Commands(parent).empty());
    SendMouse(notify.GetWidget(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(5, 5));
    EXPECT_EQ(parent.Count(WM_LBUTTONDOWN), 1u);
    EXPECT_EQ(Commands(parent), (std::vector<std::pair<int, int>>{{61, STN_CLICKED}}));
    // Its colours come from the parent.
    notify.GetWidget()->grab();
    EXPECT_GE(parent.Count(WM_CTLCOLORSTATIC), 1u);
}

TEST_F(WinTest, EditLimitCountsGbkBytesForTypedPastedAndComposedText)
{
    CRecorderWnd parent;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 300, 200), WS_VISIBLE));
    struct Case {
        const char* name;
        DWORD style;
    };
    for (const Case& c : {Case{"one line", 0u}, Case{"multi-line", static_cast<DWORD>(ES_MULTILINE)}}) {
        SCOPED_TRACE(c.name);
        CEdit edit;
        ASSERT_TRUE(edit.Create(WS_VISIBLE | c.style, CRect(0, 0, 200, 60), &parent, 70));
        edit.LimitText(5);
        EXPECT_EQ(edit.GetLimitText(), 5u);
        QWidget* input = edit.GetInputWidget();
        QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(input, &a);
        // Composed text: "中" fits (3 bytes), "文" would make 5... and "字" no longer fits.
        parent.log.clear();
        CommitText(input, QString::fromUtf8(u8"中文字"));
        std::string text;
        edit.GetWindowText(text);
        EXPECT_EQ(text, "a中文");
        EXPECT_EQ(edit.GetWindowTextLength(), 5);
        auto commands = Commands(parent);
        EXPECT_NE(std::find(commands.begin(), commands.end(), std::make_pair(70, static_cast<int>(EN_MAXTEXT))),
                  commands.end());
        // Nothing more fits, not even one byte.
        QKeyEvent b(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
        QApplication::sendEvent(input, &b);
        edit.GetWindowText(text);
        EXPECT_EQ(text, "a中文");
        // A selection replaced by pasted text: cut at the last whole character.
        edit.SetSel(1, -1);
        edit.ReplaceSel("一二三");
        edit.GetWindowText(text);
        EXPECT_EQ(text, "a一二");
        // Setting the text from the program is not limited, as with the system's edit.
        edit.SetWindowText("长长的文字");
        edit.GetWindowText(text);
        EXPECT_EQ(text, "长长的文字");
    }
}

TEST_F(WinTest, ComposedTextReachesAnOwnerPaintedWindowAsGbkCharacters)
{
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 100, 100), WS_VISIBLE));
    EXPECT_TRUE(wnd.GetWidget()->testAttribute(Qt::WA_InputMethodEnabled));
    CommitText(wnd.GetWidget(), QString::fromUtf8(u8"中a"));
    auto chars = wnd.Only({WM_CHAR});
    const std::string gbk = "中a";
    ASSERT_EQ(chars.size(), gbk.size());
    for (size_t i = 0; i < gbk.size(); ++i)
        EXPECT_EQ(chars[i].wParam, static_cast<unsigned char>(gbk[i]));
}
