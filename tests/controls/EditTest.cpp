// The edit boxes: hover and leave messages, Escape kept from the dialog, text colour, no menu.
#include "SkinFixture.h"

#include "controls/EditEx.h"
#include "controls/InputEdit.h"
#include "platform/win/Dialog.h"

#include <QContextMenuEvent>
#include <QTimer>
#include <QLineEdit>

namespace {
// A modeless dialog that records its messages and its OK and Cancel.
class CRecorderDialog : public CDialog {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        log.push_back(message);
        return CDialog::WindowProc(message, wParam, lParam);
    }
    void OnOK() override
    {
        ++oks;
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        ++cancels;
        CDialog::OnCancel();
    }
    size_t Count(UINT message) const { return static_cast<size_t>(std::count(log.begin(), log.end(), message)); }

    std::vector<UINT> log;
    int oks = 0;
    int cancels = 0;
};

class EditTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        ASSERT_TRUE(dialog.Create(0, nullptr));
        dialog.ShowWindow(SW_SHOW);
        ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_AUTOHSCROLL, CRect(20, 20, 220, 44), &dialog, 42));
    }
    CRecorderDialog dialog;
    CEditEx edit;
};
}  // namespace

TEST_F(EditTest, OneHoverAndOneLeavePerVisit)
{
    QLineEdit* line = edit.GetLineEdit();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(line->mapToGlobal(QPoint(5, 5))));
    QApplication::sendEvent(edit.GetWidget(), &enter);
    QApplication::sendEvent(line, &enter);
    SendMouse(line, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(5, 5));
    ASSERT_TRUE(PumpUntil([&] { return dialog.Count(WM_EDIT_HOVER) == 1; }));
    // Resting and moving within the box ask for nothing more.
    for (int x = 6; x < 60; x += 7)
        SendMouse(line, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(x, 8));
    PumpFor(60);
    EXPECT_EQ(dialog.Count(WM_EDIT_HOVER), 1u);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(line, &leave);
    QApplication::sendEvent(edit.GetWidget(), &leave);
    ASSERT_TRUE(PumpUntil([&] { return dialog.Count(WM_EDIT_LEAVE) == 1; }));
    PumpFor(30);
    EXPECT_EQ(dialog.Count(WM_EDIT_HOVER), 1u);
    EXPECT_EQ(dialog.Count(WM_EDIT_LEAVE), 1u);
}

TEST_F(EditTest, EscapeStaysInTheBoxAndEnterReachesTheDialog)
{
    edit.SetFocus();
    PressKey(edit.GetLineEdit(), Qt::Key_Escape);
    EXPECT_EQ(dialog.cancels, 0);
    EXPECT_TRUE(dialog.IsWindowVisible());
    PressKey(edit.GetLineEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.oks, 1);
}

TEST_F(EditTest, TextIsDrawnInItsColourOnWhite)
{
    edit.SetWindowText("MMMMWWWW");
    edit.SetTextColor(RGB(255, 0, 0));
    EXPECT_EQ(edit.GetTextColor(), RGB(255, 0, 0));
    std::string text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, "MMMMWWWW");
    const QImage shot = edit.GetLineEdit()->grab().toImage();
    int red = 0, dark = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            QColor c(shot.pixel(x, y));
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100)
                ++red;
            if (c.red() < 80 && c.green() < 80 && c.blue() < 80)
                ++dark;
        }
    EXPECT_GT(red, 10);
    EXPECT_EQ(dark, 0);
    EXPECT_EQ(QColor(shot.pixel(shot.width() - 3, shot.height() / 2)), QColor(Qt::white));
}

namespace {
// Whether a right click on the line edit opens a menu (closed again at once).
bool OpensAMenu(QLineEdit* line)
{
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            opened = true;
            popup->close();
        }
    });
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), line->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(line, &menu);
    PumpFor(30);  // without a menu's loop the check runs here
    return opened;
}
}  // namespace

TEST_F(WinTest, InputEditShowsNoContextMenu)
{
    CRecorderDialog dialog;
    ASSERT_TRUE(dialog.Create(0, nullptr));
    dialog.ShowWindow(SW_SHOW);
    CInputEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(0, 0, 100, 20), &dialog, 1));
    CEdit plain;
    ASSERT_TRUE(plain.Create(WS_VISIBLE, CRect(0, 30, 100, 50), &dialog, 2));
    // A plain edit box shows the line edit's own menu, so the check can see a menu.
    EXPECT_TRUE(OpensAMenu(plain.GetLineEdit()));
    EXPECT_FALSE(OpensAMenu(edit.GetLineEdit()));
}
