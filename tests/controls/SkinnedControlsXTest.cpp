// On a real X display with a window manager (hall_xtest): a skinned dialog over a picture with a
// transparent label, a radio group, a bordered edit and an open combo box list, and a room's
// player list with texts too long for their columns, shot to build/shots/win; a Chinese text
// copied in one window and pasted in another.
#include "tests/controls/SkinFixture.h"
#include "tests/fixtures/XTestDisplay.h"

#include "controls/OffscreenDC.h"
#include "controls/PlayerListCtrlEx.h"
#include "controls/SkinDialog.h"
#include "foundation/util/LocalPlayer.h"
#include "platform/win/Button.h"
#include "platform/win/Clipboard.h"
#include "platform/win/ComboBox.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Edit.h"
#include "platform/win/Static.h"

#include <QClipboard>
#include <QDir>
#include <QLineEdit>

namespace {
constexpr UINT kTemplate = 7301;

// The picture under the controls: bands of blue, brighter downwards, with a light diagonal.
COLORREF PictureAt(int x, int y)
{
    const int band = std::min(255, 90 + y / 2);
    return ((x + y) / 12) % 2 ? RGB(40, band / 2, band) : RGB(80, band / 2 + 40, band);
}

class CPictureDialog : public CSkinDialog {
public:
    CPictureDialog() : CSkinDialog(kTemplate, nullptr) {}

    BOOL OnInitDialog() override
    {
        CSkinDialog::OnInitDialog();
        if (!LoadSkin(1))
            return FALSE;
        SetFrameSize(420, 300);
        SetTitle("用户注册");
        const CRect c = GetContentRect();
        label.Create("透明的标签：账号", WS_VISIBLE, CRect(c.left + 20, c.top + 20, c.left + 200, c.top + 40), this, 1);
        female.Create("女", WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
                      CRect(c.left + 20, c.top + 60, c.left + 80, c.top + 80), this, 2);
        male.Create("男", WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(c.left + 100, c.top + 60, c.left + 160, c.top + 80),
                    this, 3);
        female.SetCheck(BST_CHECKED);
        edit.CreateEx(0, "Edit", "player1", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP,
                      CRect(c.left + 20, c.top + 100, c.left + 200, c.top + 123), this, 4);
        combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST | WS_TABSTOP,
                     CRect(c.left + 20, c.top + 140, c.left + 200, c.top + 300), this, 5);
        for (const char* question :
             {"请选择密保问题...", "您父亲的名字？", "您母亲的名字？", "您身份证后6位数字是？", "您的学号/工号是？",
              "您最喜爱的歌曲是？", "您最喜爱的电影是？", "您最喜爱的书是？"})
            combo.AddString(question);
        combo.SetCurSel(0);
        return TRUE;
    }
    void DrawContent(COffscreenDC* dc) override
    {
        const CRect c = GetContentRect();
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.left, end = x; x < c.right; x = end) {  // one fill per run of one colour
                while (end < c.right && PictureAt(end, y) == PictureAt(x, y))
                    ++end;
                dc->FillSolidRect(x, y, end - x, 1, PictureAt(x, y));
            }
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CTLCOLORSTATIC) {  // labels and radios on the picture
            reinterpret_cast<CDC*>(wParam)->SetTextColor(RGB(255, 255, 255));
            reinterpret_cast<CDC*>(wParam)->SetBkMode(TRANSPARENT);
            return reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
        }
        return CSkinDialog::WindowProc(message, wParam, lParam);
    }

    CStatic label;
    CButton female, male;
    CEdit edit;
    CComboBox combo;
};

bool Near(QRgb a, COLORREF b, int tolerance = 8)
{
    return std::abs(qRed(a) - GetRValue(b)) <= tolerance && std::abs(qGreen(a) - GetGValue(b)) <= tolerance &&
        std::abs(qBlue(a) - GetBValue(b)) <= tolerance;
}

CPoint ScreenOf(CWnd& wnd, int x, int y)
{
    POINT at{x, y};
    wnd.ClientToScreen(&at);
    return CPoint(at.x, at.y);
}
}  // namespace

TEST_F(SkinTest, ASkinnedDialogShowsItsPictureThroughTransparentControlsAndAnOpenComboList)
{
    ASSERT_TRUE(OnXDisplay());
    RegisterDialogTemplate(kTemplate, DialogTemplate{420, 300, WS_POPUP, "用户注册"});
    CPictureDialog dialog;
    ASSERT_TRUE(dialog.Create(kTemplate, nullptr));
    dialog.MoveWindow(200, 150, 420, 300, FALSE);
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitExposed(dialog.GetWidget()));
    PumpFor(300);
    // A real click opens the list.
    CRect field;
    dialog.combo.GetWindowRect(&field);
    ASSERT_TRUE(XClickAt(field.CenterPoint().x, field.CenterPoint().y));
    ASSERT_TRUE(PumpUntil([&] { return dialog.combo.GetDroppedState() != FALSE; }));
    PumpFor(300);
    CRect window;
    dialog.GetWindowRect(&window);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage shot = screen->grabWindow(0, window.left, window.top, window.Width(), window.Height() + 60).toImage();
    const QString folder = QCoreApplication::applicationDirPath() + "/../shots/win/";
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(shot.save(folder + "skinned-dialog.png"));
    // Beside the label's text and the radio's caption, the picture shows, not the dialog face.
    auto seen = [&](CWnd& control, int x, int y) {
        const CPoint at = ScreenOf(control, x, y);
        return shot.pixel(at.x - window.left, at.y - window.top);
    };
    auto picture = [&](CWnd& control, int x, int y) {
        const CPoint at = ScreenOf(control, x, y);
        CPoint inDialog = at;
        dialog.ScreenToClient(&inDialog);
        return PictureAt(inDialog.x, inDialog.y);
    };
    EXPECT_TRUE(Near(seen(dialog.label, 175, 10), picture(dialog.label, 175, 10)));
    EXPECT_TRUE(Near(seen(dialog.male, 50, 10), picture(dialog.male, 50, 10)));
    // The edit's border (just outside its client area), and the list below the combo box with its items.
    EXPECT_TRUE(Near(seen(dialog.edit, -1, -1), RGB(0, 0, 0)));
    CRect box;
    dialog.combo.GetWindowRect(&box);
    const QRgb list = shot.pixel(box.left + 150 - window.left, box.bottom + 30 - window.top);
    EXPECT_TRUE(Near(list, RGB(255, 255, 255)) || Near(list, RGB(1, 108, 204)));
    XDoTool({"key", "Escape"});
    EXPECT_TRUE(PumpUntil([&] { return dialog.combo.GetDroppedState() == FALSE; }));
}

TEST_F(SkinTest, AChineseTextCopiedInOneWindowIsPastedInAnother)
{
    ASSERT_TRUE(OnXDisplay());
    CRecorderWnd first, second;
    ASSERT_TRUE(first.CreateTop(CRect(100, 100, 400, 160), WS_VISIBLE));
    ASSERT_TRUE(second.CreateTop(CRect(100, 300, 400, 360), WS_VISIBLE));
    CEdit from, to;
    ASSERT_TRUE(from.Create(WS_VISIBLE | WS_BORDER, CRect(10, 10, 290, 40), &first, 1));
    ASSERT_TRUE(to.Create(WS_VISIBLE | WS_BORDER, CRect(10, 10, 290, 40), &second, 2));
    from.SetWindowText("复制到另一个窗口的中文");
    ASSERT_TRUE(WaitExposed(first.GetWidget()));
    ASSERT_TRUE(WaitExposed(second.GetWidget()));
    // Real keys: select all and copy in the first window, paste in the second.
    const CPoint a = ScreenOf(from, 100, 15), b = ScreenOf(to, 100, 15);
    ASSERT_TRUE(XClickAt(a.x, a.y));
    ASSERT_TRUE(XDoTool({"key", "ctrl+a", "ctrl+c"}));
    ASSERT_TRUE(PumpUntil([] { return !QGuiApplication::clipboard()->text().isEmpty(); }));
    ASSERT_TRUE(XClickAt(b.x, b.y));
    ASSERT_TRUE(XDoTool({"key", "ctrl+v"}));
    std::string pasted;
    ASSERT_TRUE(PumpUntil([&] {
        to.GetWindowText(pasted);
        return !pasted.empty();
    }));
    EXPECT_EQ(pasted, "复制到另一个窗口的中文");
    // And through the clipboard calls, in GBK.
    ASSERT_TRUE(OpenClipboard(second.m_hWnd));
    auto* block = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(block)), "复制到另一个窗口的中文");
    CloseClipboard();
}

// The room's player list with the development hall's columns: a nickname or a number too long for
// its column ends in "..." and keeps the cell's margin, so no text runs up to the next column's
// ("Renamed02" beside 15000 read "Renamed015000"); a text that fits shows whole.
TEST_F(SkinTest, APlayerListKeepsEveryTextInsideItsColumnWithItsMargin)
{
    ASSERT_TRUE(OnXDisplay());
    CRecorderWnd frame;
    ASSERT_TRUE(frame.CreateTop(CRect(200, 150, 560, 330)));
    CPlayerListCtrlEx list;
    ASSERT_TRUE(list.Create(RECT{0, 0, 0, 0}, &frame, 0, 0x1234));
    list.MoveWindow(0, 0, 360, 180);
    ASSERT_EQ(list.SetColumns("状态:36:40,会员:38:40,昵称:2:59,欢乐豆:13:52,积分:15:40,称号:37:40"), 6);
    ASSERT_EQ(list.SetLevelTitles("0:新手,100:棋童,500:棋士,2000:棋圣"), 4);
    const struct {
        const char* nickname;
        int beans;
        int score;
    } rows[] = {{"棋手一", 20000, 0}, {"Renamed02", 15000, 7}, {"WWWWWWWWWWWWWWWW", 1234567890, 123456789}};
    for (size_t i = 0; i < std::size(rows); ++i) {
        RoomPlayer player;
        player.numberid = 10001 + static_cast<int>(i);
        player.areaid = 1;
        std::snprintf(player.base.nickname, sizeof player.base.nickname, "%s", rows[i].nickname);
        player.value.coin3 = rows[i].beans;
        player.game.score = rows[i].score;
        player.game.status = 1;
        list.InsertRow(&player);
    }
    frame.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitExposed(frame.GetWidget()));
    CRect place;
    list.GetWindowRect(&place);
    CRect lastRow;
    ASSERT_TRUE(list.GetItemRect(static_cast<int>(std::size(rows)) - 1, &lastRow, LVIR_BOUNDS));
    const QRgb back = qRgb(0xF4, 0xF4, 0xF9);  // COLORREF 0xF9F4F4
    const auto grab = [&] {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, place.left, place.top, place.Width(), place.Height())
            .toImage();
    };
    // Shown once the last row's nickname is drawn.
    QImage shot;
    ASSERT_TRUE(PumpUntil([&] {
        shot = grab();
        for (int x = lastRow.left + 80; x < lastRow.left + 139; ++x)
            if ((shot.pixel(x, lastRow.CenterPoint().y) & 0xFFFFFF) != (back & 0xFFFFFF))
                return true;
        return false;
    }));
    const QString folder = QCoreApplication::applicationDirPath() + "/../shots/win/";
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(shot.save(folder + "player-list-long-texts.png"));
    // Ink (any colour but the rows' ground) in a band of a row's cell.
    const auto ink = [&](const CRect& row, int left, int right) {
        int count = 0;
        for (int y = row.top; y < row.bottom; ++y)
            for (int x = left; x < right; ++x)
                count += (shot.pixel(x, y) & 0xFFFFFF) != (back & 0xFFFFFF);
        return count;
    };
    for (int row = 0; row < static_cast<int>(std::size(rows)); ++row) {
        CRect bounds;
        ASSERT_TRUE(list.GetItemRect(row, &bounds, LVIR_BOUNDS));
        int left = bounds.left;
        for (int column = 0; column < 6; ++column) {
            const int right = left + list.GetColumnWidth(column);
            if (column >= 2) {
                EXPECT_GT(ink(bounds, left + 2, right - 2), 0) << "row " << row << ", column " << column;
                EXPECT_EQ(ink(bounds, right - 2, right), 0)
                    << "row " << row << ", column " << column << ": the text runs into the cell's margin";
            }
            left = right;
        }
    }
    // The long nickname's cell ends in its "..." close to the margin, and the one that fits is whole:
    // its cell's right half of the text area is blank where the shorter text ends.
    CRect third, first;
    list.GetItemRect(2, &third, LVIR_BOUNDS);
    list.GetItemRect(0, &first, LVIR_BOUNDS);
    EXPECT_GT(ink(third, third.left + 80 + 59 - 12, third.left + 80 + 59 - 2), 0) << "no ellipsis at the end";
    EXPECT_EQ(ink(first, first.left + 80 + 45, first.left + 80 + 59), 0) << "a text that fits changed";
}
