// The edit box: number boxes, the order of its notifications, clipboard commands a subclass sees
// first, the formatting rectangle, password characters, positions in GBK bytes, read-only colours;
// and the clipboard itself.
#include "tools/fixtures/WinTestApp.h"

#include "platform/win/Clipboard.h"
#include "platform/win/Edit.h"
#include "platform/win/ToolTipCtrl.h"
#include "platform/win/WindowHost.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <cstring>
#include <memory>

namespace {
std::vector<int> Codes(const CRecorderWnd& parent)
{
    std::vector<int> codes;
    for (const auto& e : parent.Only({WM_COMMAND}))
        codes.push_back(HIWORD(e.wParam));
    return codes;
}

void Type(QWidget* input, Qt::Key key, const char* text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString::fromUtf8(text));
    QApplication::sendEvent(input, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString::fromUtf8(text));
    QApplication::sendEvent(input, &release);
}

std::string TextOf(const CWnd& wnd)
{
    std::string text;
    wnd.GetWindowText(text);
    return text;
}

// The balloon the edit shows, when one shows: a visible window the edit owns.
CWnd* ShownBalloon(const CEdit& edit)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* host = dynamic_cast<CWindowHost*>(widget);
            host && host->isVisible() && host->parentWidget() == edit.GetWidget())
            return CWnd::FromHandle(host->m_hWnd);
    return nullptr;
}

class CEditParent : public CRecorderWnd {};

class EditTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 300, 200), WS_VISIBLE));
    }
    CEditParent parent;
};

// Refuses what is pasted, or pastes it reshaped: the clipboard's letters upper-cased.
class CPasteHook : public CEdit {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_PASTE)
            return CEdit::WindowProc(message, wParam, lParam);
        ++pastes;
        if (refuse)
            return 0;
        std::string text;
        if (OpenClipboard(m_hWnd)) {
            if (HANDLE data = GetClipboardData(CF_TEXT))
                text = static_cast<const char*>(GlobalLock(static_cast<HGLOBAL>(data)));
            CloseClipboard();
        }
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        ReplaceSel(text.c_str());
        return 0;
    }
    bool refuse = false;
    int pastes = 0;
};
}  // namespace

TEST_F(EditTest, ANumberBoxRefusesOtherCharactersTypedOrPastedWithTheSystemsBalloon)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_NUMBER, CRect(10, 10, 200, 32), &parent, 1));
    QWidget* input = edit.GetInputWidget();
    Type(input, Qt::Key_1, "1");
    Type(input, Qt::Key_A, "a");
    Type(input, Qt::Key_2, "2");
    EXPECT_EQ(TextOf(edit), "12");
    QGuiApplication::clipboard()->setText("3x");
    Type(input, Qt::Key_V, "", Qt::ControlModifier);
    EXPECT_EQ(TextOf(edit), "12");
    QGuiApplication::clipboard()->setText("34");
    edit.Paste();
    EXPECT_EQ(TextOf(edit), "1234");
    // The program may put anything there.
    edit.SetWindowText("ab");
    EXPECT_EQ(TextOf(edit), "ab");
    // A refusal shows the system's balloon at the caret; a kept change takes it away.
    edit.SetWindowText("");
    EXPECT_EQ(ShownBalloon(edit), nullptr);
    Type(input, Qt::Key_B, "b");
    CWnd* balloon = ShownBalloon(edit);
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(balloon->GetStyle() & TTS_BALLOON);
    EXPECT_EQ(TextOf(*balloon), "只能在此处键入数字。");
    Type(input, Qt::Key_7, "7");
    EXPECT_EQ(ShownBalloon(edit), nullptr);
    EXPECT_EQ(TextOf(edit), "7");
}

TEST_F(EditTest, ChangesNotifyUpdateThenChange)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(10, 10, 200, 32), &parent, 2));
    parent.log.clear();
    Type(edit.GetInputWidget(), Qt::Key_X, "x");
    EXPECT_EQ(Codes(parent), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
}

TEST_F(EditTest, PasteCopyAndCutReachASubclassFirst)
{
    for (bool refuse : {true, false}) {
        SCOPED_TRACE(refuse ? "refused" : "reshaped");
        CPasteHook edit;
        edit.refuse = refuse;
        ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(10, 10, 200, 32), &parent, 3));
        edit.SetWindowText("a");
        edit.SetSel(1, 1);
        QGuiApplication::clipboard()->setText("xy");
        Type(edit.GetInputWidget(), Qt::Key_V, "", Qt::ControlModifier);  // the key
        edit.Paste();  // the message
        EXPECT_EQ(edit.pastes, 2);
        EXPECT_EQ(TextOf(edit), refuse ? "a" : "aXYXY");
    }
    // Copy and cut arrive as messages too, and work on the system's clipboard by default.
    CRecorderWnd spy;
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(10, 40, 200, 62), &parent, 4));
    ASSERT_TRUE(spy.SubclassWindow(edit.m_hWnd));
    edit.SetWindowText("复制剪切");
    edit.SetSel(0, 4);
    Type(edit.GetInputWidget(), Qt::Key_C, "", Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(u8"复制"));
    edit.SetSel(4, -1);
    Type(edit.GetInputWidget(), Qt::Key_X, "", Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(u8"剪切"));
    EXPECT_EQ(TextOf(edit), "复制");
    EXPECT_EQ(spy.Count(WM_COPY), 1u);
    EXPECT_EQ(spy.Count(WM_CUT), 1u);
}

TEST_F(EditTest, TheFormattingRectanglePlacesTheText)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(10, 10, 69, 31), &parent, 5));
    CRect rect;
    edit.GetRect(&rect);
    EXPECT_EQ(rect, CRect(0, 0, 59, 21));
    // The client rectangle moved down by 4 pixels, as the card dialog sets it.
    const CRect lower(0, 4, 59, 25);
    edit.SetRect(&lower);
    edit.GetRect(&rect);
    EXPECT_EQ(rect, lower);
    EXPECT_EQ(edit.GetLineEdit()->textMargins(), QMargins(0, 4, 0, 0));
}

TEST_F(EditTest, PasswordBoxesShowTheirPasswordCharacter)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_PASSWORD, CRect(10, 10, 200, 32), &parent, 6));
    edit.SetWindowText("密码1");
    EXPECT_EQ(edit.GetPasswordChar(), '*');
    EXPECT_EQ(edit.GetLineEdit()->displayText(), QString("***"));
    edit.SetPasswordChar('#');
    EXPECT_EQ(edit.GetPasswordChar(), '#');
    EXPECT_EQ(edit.GetLineEdit()->displayText(), QString("###"));
    edit.SetPasswordChar(0);
    EXPECT_EQ(edit.GetLineEdit()->displayText(), QString::fromUtf8(u8"密码1"));
    EXPECT_EQ(TextOf(edit), "密码1");
}

TEST_F(EditTest, SelectionPositionsCountGbkBytes)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(10, 10, 200, 32), &parent, 7));
    edit.SetWindowText("中文ab");
    edit.SetSel(2, 5);
    EXPECT_EQ(edit.GetLineEdit()->selectedText(), QString::fromUtf8(u8"文a"));
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 5);
    edit.SetSel(0, -1);
    edit.GetSel(start, end);
    EXPECT_EQ(end, 6);
    EXPECT_EQ(static_cast<DWORD>(edit.SendMessage(EM_GETSEL)), static_cast<DWORD>(MAKELPARAM(0, 6)));
}

TEST_F(EditTest, AReadOnlyBoxIsColouredAsAStaticOnTheDialogFace)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_READONLY, CRect(10, 10, 200, 32), &parent, 8));
    parent.log.clear();
    edit.GetWidget()->grab();
    EXPECT_GE(parent.Count(WM_CTLCOLORSTATIC), 1u);
    EXPECT_EQ(parent.Count(WM_CTLCOLOREDIT), 0u);
    EXPECT_EQ(edit.GetInputWidget()->palette().color(QPalette::Base), QColor(236, 233, 216));
    edit.SetReadOnly(FALSE);
    parent.log.clear();
    edit.GetWidget()->grab();
    EXPECT_GE(parent.Count(WM_CTLCOLOREDIT), 1u);
    EXPECT_EQ(edit.GetInputWidget()->palette().color(QPalette::Base), QColor(255, 255, 255));
}

TEST_F(EditTest, TheClipboardTradesGbkAndWideTextsWithTheSystem)
{
    CRecorderWnd other;
    ASSERT_TRUE(other.CreateTop(CRect(0, 0, 50, 50)));
    ASSERT_TRUE(OpenClipboard(parent.m_hWnd));
    EXPECT_FALSE(OpenClipboard(other.m_hWnd));  // one window at a time
    ASSERT_TRUE(EmptyClipboard());
    const char text[] = "剪贴板的中文";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(text));
    std::memcpy(GlobalLock(block), text, sizeof(text));
    GlobalUnlock(block);
    EXPECT_NE(SetClipboardData(CF_TEXT, block), nullptr);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(u8"剪贴板的中文"));
    // Read back by another window, in both forms.
    ASSERT_TRUE(OpenClipboard(other.m_hWnd));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    auto* gbk = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT));
    ASSERT_NE(gbk, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(gbk)), text);
    auto* wide = static_cast<HGLOBAL>(GetClipboardData(CF_UNICODETEXT));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(wide))), u"剪贴板的中文");
    EXPECT_EQ(GetClipboardData(7), nullptr);  // no such format
    ASSERT_TRUE(CloseClipboard());
    // Nothing may be set while the clipboard is closed.
    HGLOBAL late = GlobalAlloc(GMEM_MOVEABLE, 2);
    EXPECT_EQ(SetClipboardData(CF_TEXT, late), nullptr);
    GlobalFree(late);
}

// An edit object deleted while its box has the focus: the window goes after the object's own
// members (in the window base's destructor) and moves the focus on, which asks the line edit's
// validator; it must reach nothing of the object (the sanitizer build halts on it).
TEST_F(EditTest, AnEditObjectDeletedWhileItsBoxHasTheFocusLeavesItsBoxNothingOfIt)
{
    auto edit = std::make_unique<CEdit>();
    ASSERT_TRUE(edit->Create(WS_VISIBLE, CRect(10, 10, 200, 32), &parent, 3));
    QPointer<QLineEdit> input = edit->GetLineEdit();
    ASSERT_TRUE(input);
    edit->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == input; }));
    edit.reset();
    EXPECT_TRUE(!input || !input->validator());
}
