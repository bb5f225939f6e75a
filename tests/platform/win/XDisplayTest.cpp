// The window layer on a real X display with a window manager (run through hall_xtest).
#include "tests/support/XTestDisplay.h"

#include "platform/win/Bitmap.h"
#include "platform/win/DC.h"
#include "platform/win/Dialog.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/PaintDC.h"
#include "platform/win/Rect.h"
#include "platform/win/ToolTipCtrl.h"

#include <QDir>
#include <QProcess>
#include <QTimer>

namespace {
// A top-level window filled with one colour (left part) and another (right part).
class CColourWnd : public CRecorderWnd {
public:
    CColourWnd(COLORREF left, COLORREF right, int split) : m_left(left), m_right(right), m_split(split)
    {
        handler = [this](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m != WM_PAINT)
                return std::nullopt;
            CPaintDC dc(this);
            CRect client;
            GetClientRect(&client);
            dc.FillSolidRect(0, 0, m_split, client.Height(), m_left);
            dc.FillSolidRect(m_split, 0, client.Width() - m_split, client.Height(), m_right);
            return 0;
        };
    }

private:
    COLORREF m_left, m_right;
    int m_split;
};

bool Near(QRgb a, QRgb b, int tolerance = 6)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
        std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString ShotFolder()
{
    // Test programs live in build/tests; screenshots go to build/shots.
    const QString folder = QCoreApplication::applicationDirPath() + "/../shots/win";
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}
}  // namespace

TEST_F(WinTest, RunsOnAPrivateXDisplayWithAWindowManager)
{
    ASSERT_TRUE(OnXDisplay()) << "hall_xtest runs this program on xcb";
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(100, 100, 300, 250), WS_VISIBLE));
    ASSERT_TRUE(WaitExposed(wnd.GetWidget()));
    // The window manager answers: the root window names it.
    QProcess xprop;
    xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
    ASSERT_TRUE(PumpUntil([&] { return xprop.state() == QProcess::NotRunning; }));
    EXPECT_TRUE(xprop.readAllStandardOutput().contains("window id"));
}

TEST_F(WinTest, ModalDialogStaysAboveItsOwnerWhenTheOwnerIsClicked)
{
    ASSERT_TRUE(OnXDisplay());
    CColourWnd owner(RGB(200, 0, 0), RGB(200, 0, 0), 0);
    ASSERT_TRUE(owner.CreateTop(CRect(100, 100, 600, 500), WS_VISIBLE));
    AfxSetMainWnd(&owner);
    ASSERT_TRUE(WaitExposed(owner.GetWidget()));
    RegisterDialogTemplate(990, DialogTemplate{200, 150, WS_POPUP, "modal"});
    CDialog dialog(990, &owner);
    QRgb centre = 0, afterClick = 0;
    bool ownerGotClick = true;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(WaitExposed(dialog.GetWidget()));
        PumpUntil([&] { return Near(ScreenPixel(350, 300), qRgb(236, 233, 216)); });
        centre = ScreenPixel(350, 300);
        // A click on the disabled owner: it must not cover its modal dialog.
        owner.log.clear();
        EXPECT_TRUE(XClickAt(120, 120));
        PumpFor(500);
        afterClick = ScreenPixel(350, 300);
        ownerGotClick = owner.Count(WM_LBUTTONDOWN) > 0;
        EXPECT_TRUE(dialog.GetWidget()->isActiveWindow());
        dialog.EndDialog(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    AfxSetMainWnd(nullptr);
    const QRgb face = qRgb(236, 233, 216);
    EXPECT_TRUE(Near(centre, face)) << std::hex << centre;
    EXPECT_TRUE(Near(afterClick, face)) << std::hex << afterClick;
    EXPECT_FALSE(ownerGotClick);
}

TEST_F(WinTest, OwnedWindowStaysAboveItsOwnerWhenTheOwnerIsClicked)
{
    ASSERT_TRUE(OnXDisplay());
    CColourWnd owner(RGB(200, 0, 0), RGB(200, 0, 0), 0);
    ASSERT_TRUE(owner.CreateTop(CRect(100, 100, 600, 500), WS_VISIBLE));
    ASSERT_TRUE(WaitExposed(owner.GetWidget()));
    // A modeless popup the owner owns (a game's notice over its table), and an unowned one.
    CColourWnd owned(RGB(0, 160, 0), RGB(0, 160, 0), 0), unowned(RGB(0, 0, 200), RGB(0, 0, 200), 0);
    ASSERT_TRUE(owned.CreateEx(0, nullptr, "", WS_POPUP, CRect(150, 150, 300, 250), &owner, 0));
    ASSERT_TRUE(unowned.CreateEx(0, nullptr, "", WS_POPUP, CRect(350, 150, 500, 250), nullptr, 0));
    owned.ShowWindow(SW_SHOW);
    unowned.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitExposed(owned.GetWidget()));
    ASSERT_TRUE(WaitExposed(unowned.GetWidget()));
    ASSERT_TRUE(PumpUntil([&] { return Near(ScreenPixel(200, 200), qRgb(0, 160, 0)); }))
        << std::hex << ScreenPixel(200, 200);
    // A click on the owner brings it to the front: over the unowned popup, under its own.
    ASSERT_TRUE(XClickAt(120, 400));
    EXPECT_TRUE(PumpUntil([&] { return owner.Count(WM_LBUTTONDOWN) > 0; }));
    EXPECT_TRUE(PumpUntil([&] { return Near(ScreenPixel(400, 200), qRgb(200, 0, 0)); }))
        << std::hex << ScreenPixel(400, 200);
    EXPECT_EQ(owner.Count(WM_LBUTTONDOWN), 1u);
    EXPECT_TRUE(Near(ScreenPixel(200, 200), qRgb(0, 160, 0))) << std::hex << ScreenPixel(200, 200);
}

TEST_F(WinTest, ColourKeyedWindowShowsAndPassesClicksThroughItsKeyColour)
{
    ASSERT_TRUE(OnXDisplay());
    CColourWnd below(RGB(0, 0, 200), RGB(0, 0, 200), 0);
    ASSERT_TRUE(below.CreateTop(CRect(100, 100, 500, 400), WS_VISIBLE));
    ASSERT_TRUE(WaitExposed(below.GetWidget()));
    // Left half the key colour (magenta), right half green.
    CColourWnd keyed(RGB(255, 0, 255), RGB(0, 160, 0), 100);
    ASSERT_TRUE(
        keyed.CreateEx(WS_EX_LAYERED | WS_EX_TOPMOST, nullptr, "", WS_POPUP, CRect(150, 150, 350, 350), nullptr, 0));
    keyed.SetLayeredWindowAttributes(RGB(255, 0, 255), 0, LWA_COLORKEY);
    keyed.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitExposed(keyed.GetWidget()));
    EXPECT_TRUE(PumpUntil([&] { return Near(ScreenPixel(300, 250), qRgb(0, 160, 0)); }))
        << std::hex << ScreenPixel(300, 250);
    EXPECT_TRUE(Near(ScreenPixel(200, 250), qRgb(0, 0, 200))) << std::hex << ScreenPixel(200, 250);
    ASSERT_TRUE(XClickAt(200, 250));
    EXPECT_TRUE(PumpUntil([&] { return below.Count(WM_LBUTTONDOWN) > 0; }));
    EXPECT_EQ(below.Count(WM_LBUTTONDOWN), 1u);
    EXPECT_EQ(keyed.Count(WM_LBUTTONDOWN), 0u);
    ASSERT_TRUE(XClickAt(300, 250));
    EXPECT_TRUE(PumpUntil([&] { return keyed.Count(WM_LBUTTONDOWN) > 0; }));
    EXPECT_EQ(keyed.Count(WM_LBUTTONDOWN), 1u);
    EXPECT_EQ(below.Count(WM_LBUTTONDOWN), 1u);
}

TEST_F(WinTest, TranslucentPopupBlendsOverTheWindowBelow)
{
    ASSERT_TRUE(OnXDisplay());
    CColourWnd below(RGB(0, 0, 255), RGB(255, 255, 0), 200);
    ASSERT_TRUE(below.CreateTop(CRect(100, 100, 500, 400), WS_VISIBLE));
    ASSERT_TRUE(WaitExposed(below.GetWidget()));
    PumpFor(200);
    // Whole-window alpha 200 over blue and yellow.
    CColourWnd popup(RGB(255, 255, 255), RGB(255, 255, 255), 0);
    ASSERT_TRUE(popup.CreateEx(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP,
                               CRect(150, 150, 450, 300), nullptr, 0));
    popup.SetLayeredWindowAttributes(0, 200, LWA_ALPHA);
    popup.ShowWindow(SW_SHOWNA);
    ASSERT_TRUE(WaitExposed(popup.GetWidget()));
    // Per-pixel alpha: a picture half opaque red, half transparent, over the yellow.
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap picture;
    picture.CreateCompatibleBitmap(nullptr, 100, 60);
    CBitmap* old = memory.SelectObject(&picture);
    QImage* pixels = memory.GetImage();
    pixels->reinterpretAsFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            pixels->setPixel(x, y, x < 50 ? qRgba(128, 0, 0, 128) : qRgba(0, 0, 0, 0));  // premultiplied
    CRecorderWnd perPixel;
    ASSERT_TRUE(perPixel.CreateEx(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP,
                                  CRect(300, 320, 400, 380), nullptr, 0));
    POINT origin{0, 0};
    SIZE size{100, 60};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(UpdateLayeredWindow(perPixel.m_hWnd, nullptr, nullptr, &size, &memory, &origin, 0, &blend, ULW_ALPHA));
    memory.SelectObject(old);
    perPixel.ShowWindow(SW_SHOWNA);
    ASSERT_TRUE(WaitExposed(perPixel.GetWidget()));
    // Both popups on screen: their whitened and their red pixels.
    PumpUntil([&] { return qRed(ScreenPixel(200, 200)) > 150 && qGreen(ScreenPixel(320, 350)) < 200; });

    QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, 50, 50, 500, 400).toImage();
    const QString path = ShotFolder() + "/translucent-popup.png";
    EXPECT_TRUE(shot.save(path));
    std::printf("screenshot: %s\n", qPrintable(path));
    // White at 200/255 over blue and over yellow.
    auto over = [](QRgb back, QRgb front, double a) {
        return qRgb(int(qRed(front) * a + qRed(back) * (1 - a)), int(qGreen(front) * a + qGreen(back) * (1 - a)),
                    int(qBlue(front) * a + qBlue(back) * (1 - a)));
    };
    EXPECT_TRUE(Near(ScreenPixel(200, 200), over(qRgb(0, 0, 255), qRgb(255, 255, 255), 200 / 255.0), 10))
        << std::hex << ScreenPixel(200, 200);
    EXPECT_TRUE(Near(ScreenPixel(400, 200), over(qRgb(255, 255, 0), qRgb(255, 255, 255), 200 / 255.0), 10))
        << std::hex << ScreenPixel(400, 200);
    // Half-transparent red over yellow; the transparent half shows the yellow.
    EXPECT_TRUE(Near(ScreenPixel(320, 350), qRgb(255, 127, 0), 10)) << std::hex << ScreenPixel(320, 350);
    EXPECT_TRUE(Near(ScreenPixel(380, 350), qRgb(255, 255, 0))) << std::hex << ScreenPixel(380, 350);
}

// A tip shows over other windows but never takes a click: the click reaches the window under it,
// plain or balloon, shaped or not.
TEST_F(WinTest, ATipPassesClicksToTheWindowUnderIt)
{
    ASSERT_TRUE(OnXDisplay());
    for (const DWORD style : {DWORD{0}, TTS_BALLOON}) {
        CColourWnd below(RGB(0, 0, 200), RGB(0, 0, 200), 0);
        ASSERT_TRUE(below.CreateTop(CRect(100, 100, 500, 400), WS_VISIBLE));
        ASSERT_TRUE(WaitExposed(below.GetWidget()));
        CToolTipCtrl tip;
        ASSERT_TRUE(tip.Create(&below, style));
        tip.SetMaxTipWidth(300);
        TOOLINFO tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_TRACK;
        tool.hwnd = below.m_hWnd;
        tool.uId = 1;
        tool.lpszText = const_cast<char*>("您的密码由6到16个的字母、数字组成，不能使用特殊字符。");
        ASSERT_TRUE(tip.SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tool)));
        tip.SendMessage(TTM_TRACKPOSITION, 0, MAKELPARAM(200, 200));
        tip.SendMessage(TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
        ASSERT_TRUE(WaitExposed(tip.GetWidget()));
        CRect shown;
        tip.GetWindowRect(&shown);
        ASSERT_FALSE(shown.IsRectEmpty());
        // The middle of the tip's text, on the window below.
        const CPoint at(shown.left + 40, shown.top + shown.Height() / 2 + (style ? 7 : 0));
        EXPECT_TRUE(PumpUntil([&] { return (ScreenPixel(at.x, at.y) & 0xFFFFFF) != (qRgb(0, 0, 200) & 0xFFFFFF); }))
            << "the tip shows there";
        ASSERT_TRUE(XClickAt(at.x, at.y));
        EXPECT_TRUE(PumpUntil([&] { return below.Count(WM_LBUTTONDOWN) > 0; }));
        EXPECT_EQ(below.Count(WM_LBUTTONDOWN), 1u) << style;
        tip.DestroyWindow();
        below.DestroyWindow();
    }
}

// A translucent box its owner shows just after another window over that place has gone (a closed
// box of another program): it blends over its owner as the owner looks now, not over what the
// screen still held of the window that went.
TEST_F(WinTest, TranslucentOwnedPopupBlendsOverItsOwnerNotAGoneWindow)
{
    ASSERT_TRUE(OnXDisplay());
    CColourWnd owner(RGB(0, 0, 255), RGB(0, 0, 255), 0);
    ASSERT_TRUE(owner.CreateTop(CRect(100, 100, 500, 400), WS_VISIBLE));
    ASSERT_TRUE(WaitExposed(owner.GetWidget()));
    CColourWnd gone(RGB(0, 200, 0), RGB(0, 200, 0), 0);
    ASSERT_TRUE(gone.CreateEx(WS_EX_TOPMOST, nullptr, "", WS_POPUP, CRect(150, 150, 450, 300), nullptr, 0));
    gone.ShowWindow(SW_SHOWNA);
    ASSERT_TRUE(WaitExposed(gone.GetWidget()));
    ASSERT_TRUE(PumpUntil([&] { return Near(ScreenPixel(200, 200), qRgb(0, 200, 0)); }))
        << std::hex << ScreenPixel(200, 200);
    CColourWnd box(RGB(255, 255, 255), RGB(255, 255, 255), 0);
    ASSERT_TRUE(box.CreateEx(WS_EX_LAYERED, nullptr, "", WS_POPUP, CRect(150, 150, 450, 300), &owner, 0));
    box.SetLayeredWindowAttributes(0, 210, LWA_ALPHA);
    gone.DestroyWindow();
    box.ShowWindow(SW_SHOW);  // at once, before the owner has painted the place again
    ASSERT_TRUE(WaitExposed(box.GetWidget()));
    const QRgb expected = qRgb(255 * 210 / 255, 255 * 210 / 255, 255 * 210 / 255 + 255 * 45 / 255);
    PumpUntil([&] { return Near(ScreenPixel(200, 200), expected, 10); });
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, 50, 50, 500, 400).toImage();
    EXPECT_TRUE(shot.save(ShotFolder() + "/translucent-box-after-a-gone-window.png"));
    EXPECT_TRUE(Near(ScreenPixel(200, 200), expected, 10)) << std::hex << ScreenPixel(200, 200);
    EXPECT_LT(qGreen(ScreenPixel(200, 200)) - qRed(ScreenPixel(200, 200)), 10) << "a ghost of the gone window";
}
