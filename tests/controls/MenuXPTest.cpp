// The owner-drawn menu: item sizes, accelerator texts, the drawn states checked by pixel, items
// of other kinds left alone, and an open menu shot for the eye.
#include "tests/support/TestCanvas.h"
#include "tools/testkit/WinTestApp.h"

#include "controls/MenuXP.h"
#include "platform/win/Screen.h"
#include "platform/win/SysColors.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

namespace {
// Builds menu items by hand and passes them to CMenuXP in three ways: measured alone through
// MeasureItem, drawn into an off-screen canvas through DrawItem, and shown in a real popup driven
// by simulated mouse events. The item's address travels in the itemData field of the measure and
// draw structures, so neither needs an open menu. Items given to a menu are left to it; those that
// are just measured stay with the test.
HICON SolidIcon(QRgb colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The solid block covers pixels 2 to 13 both ways, inside a transparent margin of two. With
    // the icon placed at (2,2), its first coloured pixel is therefore (4,4) and its last (15,15).
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x)
            image.setPixel(x, y, colour);
    return CreateIconFromImage(image);
}

// Returns a heap item that belongs to the caller until it is appended to a menu.
CMenuXPItem* Item(uint32_t id, const char* text, HICON icon = nullptr)
{
    auto* item = new CMenuXPItem;
    item->m_id = id;
    // Has to be cleared: an item left at its defaults is measured as a separator, as the size test
    // shows.
    item->m_separator = false;
    item->m_text = text;
    item->m_icon = icon;
    return item;
}

// Draws one item into a canvas as the menu window would.
void Draw(CMenuXP& menu, CMenuXPItem* item, Canvas& canvas, UINT state, RECT rect)
{
    // The state is the caller's argument, so the flags an item was appended with do not have to
    // match what is drawn.
    DRAWITEMSTRUCT draw{
        ODT_MENU, 0, item->m_id, ODA_DRAWENTIRE, state, nullptr, &canvas.dc, rect, reinterpret_cast<uintptr_t>(item)};
    menu.DrawItem(&draw);
}

// Looks for an exact colour match, so blended edge pixels of smoothed text do not count. Right and
// bottom are exclusive, and an empty area gives false.
bool Contains(Canvas& canvas, const RECT& area, COLORREF colour)
{
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (canvas.dc.GetPixel(x, y) == colour)
                return true;
    return false;
}

class MenuXPTest : public WinTest {};

TEST_F(MenuXPTest, ItemsAreMeasuredFromTheirKindAndTheBoldMenuFont)
{
    CMenuXP menu;
    CMenuXPItem* text = Item(1, "Open");
    CMenuXPItem separator;
    CMenuXPItem side;
    side.m_sideBar = true;
    side.m_size = 24;
    CMenuXPItem* iconOnly = Item(2, "");
    iconOnly->m_iconOnly = true;
    // All the widths expected below are reduced by this amount. With a check mark 13 wide it would
    // be 12, and a side bar of size 24 would be measured as 12.
    const int trim = GetSystemMetrics(SM_CXMENUCHECK) - 1;
    auto measure = [&](CMenuXPItem* item) {
        MEASUREITEMSTRUCT m{ODT_MENU, 0, 0, 0, 0, reinterpret_cast<uintptr_t>(item)};
        menu.MeasureItem(&m);
        // itemWidth is unsigned, so a width below zero comes back wrapped; the cast to int
        // restores the negative number expected of a separator.
        return std::pair<int, int>(static_cast<int>(m.itemWidth), static_cast<int>(m.itemHeight));
    };
    EXPECT_EQ(measure(&side), std::make_pair(24 - trim, 0));
    // A separator asks for no width of its own, which leaves just the negative correction.
    EXPECT_EQ(measure(&separator), std::make_pair(-trim, GetSystemMetrics(SM_CYMENUCHECK) / 2));
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    LOGFONT bold{};
    // The expected text width is worked out separately, from the menu's own font made bold. A
    // change of the menu font moves both sides of the comparison together.
    menu.m_font.GetLogFont(&bold);
    bold.lfWeight = FW_BOLD;
    CFont boldFont;
    boldFont.CreateFontIndirect(&bold);
    screen.SelectObject(&boldFont);
    CRect open(0, 0, 0, 0);
    screen.DrawText("Open", &open, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
    screen.SelectObject(static_cast<CFont*>(nullptr));
    // Guards the next check: if no text were measured, both sides could agree on a width without
    // any text in it.
    EXPECT_GT(open.Width(), 20);
    // Two 16-pixel parts, the text and 12 more pixels, at least 20 high. A text 40 wide and 14
    // high gives 84 less the correction, by 20.
    EXPECT_EQ(measure(text), std::make_pair(2 * 16 + open.Width() + 12 - trim, std::max(20, open.Height())));
    EXPECT_EQ(measure(iconOnly), std::make_pair(20 - trim, 20));
    // Item data without the signature is not touched.
    struct Other {
        uint32_t tag = 1;
    } other;
    // Width 5 and height 7 are preset so that any write by MeasureItem would show.
    MEASUREITEMSTRUCT m{ODT_MENU, 0, 0, 5, 7, reinterpret_cast<uintptr_t>(&other)};
    menu.MeasureItem(&m);
    EXPECT_EQ(m.itemWidth, 5u);
    EXPECT_EQ(m.itemHeight, 7u);
    // These two were never appended, so no menu deletes them; the separator and the side bar live
    // on the stack.
    delete text;
    delete iconOnly;
}

TEST_F(MenuXPTest, AnAcceleratorIsWrittenAfterATab)
{
    // Function keys have consecutive codes, so four past F1 is F5.
    const ACCEL f5{FVIRTKEY | FCONTROL | FSHIFT, static_cast<WORD>(VK_F1 + 4), 0};
    EXPECT_EQ(CMenuXP::AcceleratorText(f5), "Ctrl+Shift+F5");
    // Without FVIRTKEY the key is a character and is written as it stands, in lower case here. The
    // control character 27 on the next line has nothing to print and gives an empty text.
    EXPECT_EQ(CMenuXP::AcceleratorText(ACCEL{FALT, 'x', 0}), "Alt+x");
    EXPECT_EQ(CMenuXP::AcceleratorText(ACCEL{0, 27, 0}), "");
    CMenuXP menu;
    CMenuXPItem* item = Item(5, "Refresh");
    ASSERT_TRUE(menu.AppendItem(0, item, &f5));
    EXPECT_EQ(item->m_text, "Refresh\tCtrl+Shift+F5");
    // The item was appended with flags 0, so the owner-draw flag was added by AppendItem itself.
    EXPECT_EQ(menu.GetMenuState(5, MF_BYCOMMAND) & MF_OWNERDRAW, MF_OWNERDRAW);

    // Drawn right-aligned: the accelerator's ink ends near the text rectangle's right edge.
    Canvas canvas(200, 24, RGB(255, 255, 255));
    Draw(menu, item, canvas, 0, RECT{0, 0, 200, 24});
    // The text rectangle stops m_size pixels short of the row's right end. Black is required in
    // the 12 columns before that edge and forbidden from one column past it, so the edge column
    // itself may go either way.
    const int textRight = 200 - item->m_size;
    EXPECT_TRUE(Contains(canvas, RECT{textRight - 12, 0, textRight, 24}, RGB(0, 0, 0)));
    EXPECT_FALSE(Contains(canvas, RECT{textRight + 1, 0, 200, 24}, RGB(0, 0, 0)));
}

TEST_F(MenuXPTest, DisabledItemsAreEmbossedAndCheckedOnesTicked)
{
    CMenuXP menu;
    CMenuXPItem* disabled = Item(1, "Gone", SolidIcon(qRgb(255, 0, 0)));
    CMenuXPItem* checked = Item(2, "Tick");
    CMenuXPItem* selected = Item(3, "Here");
    menu.AppendItem(MF_GRAYED, disabled);
    menu.AppendItem(MF_CHECKED, checked);
    menu.AppendItem(0, selected);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);

    // The icon cell is the row's left square shrunk by 2: (2,2)-(18,18); the solid part of
    // the icon starts 2 pixels in. Embossed: shadow at the shape, highlight one pixel down-right.
    Canvas canvas(160, 20, RGB(10, 10, 10));
    Draw(menu, disabled, canvas, ODS_GRAYED, RECT{0, 0, 160, 20});
    EXPECT_EQ(canvas.dc.GetPixel(4, 4), shadow);
    // The solid part ends at 15, so its copy moved by one ends at 16, where the shadow shape no
    // longer covers it.
    EXPECT_EQ(canvas.dc.GetPixel(16, 16), light);  // the highlight copy's lower-right corner
    EXPECT_FALSE(Contains(canvas, RECT{0, 0, 20, 20}, RGB(255, 0, 0)));
    // The search starts at x 22, right of the icon square, so the two colours found here come from
    // the embossed text and not from the icon.
    EXPECT_TRUE(Contains(canvas, RECT{22, 0, 140, 20}, menu.m_disabledColour));
    EXPECT_TRUE(Contains(canvas, RECT{22, 0, 140, 20}, menu.m_highlightTextColour));

    // A checked item without an icon: the frame (highlight fill, sunken edge) and the tick.
    Canvas tick(160, 20, RGB(10, 10, 10));
    // The canvas starts almost black but not quite, so the pure black pixels checked below must
    // have been drawn.
    Draw(menu, checked, tick, ODS_CHECKED, RECT{0, 0, 160, 20});
    EXPECT_EQ(tick.dc.GetPixel(0, 0), shadow);  // sunken outer edge, top-left
    EXPECT_EQ(tick.dc.GetPixel(19, 19), light);  // and bottom-right
    EXPECT_EQ(tick.dc.GetPixel(2, 10), light);  // the highlight fill
    // The tick's box is centred in (2,2)-(18,18): x 6, y 6; its first stroke starts at (6, 9).
    EXPECT_EQ(tick.dc.GetPixel(6, 9), RGB(0, 0, 0));
    // The first stroke ends here, having gone down-right from (6,9). The second climbs from here
    // towards (13,6) and passes (12,7) on the way.
    EXPECT_EQ(tick.dc.GetPixel(8, 11), RGB(0, 0, 0));
    EXPECT_EQ(tick.dc.GetPixel(12, 7), RGB(0, 0, 0));
    EXPECT_NE(tick.dc.GetPixel(13, 6), RGB(0, 0, 0));  // the end point stays out

    // Selected: the gradient rectangle inside a black outline.
    Canvas chosen(160, 20, RGB(10, 10, 10));
    Draw(menu, selected, chosen, ODS_SELECTED, RECT{0, 0, 160, 20});
    EXPECT_EQ(chosen.dc.GetPixel(80, 0), RGB(0, 0, 0));
    // Ten pixels in, the fill must still be exactly the system highlight colour, so the gradient
    // may not visibly change this far left.
    EXPECT_EQ(chosen.dc.GetPixel(10, 10), GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(MenuXPTest, TheMenuDeletesItsItemsAndSubmenusAndShowsAsAPopup)
{
    CRecorderWnd owner;
    ASSERT_TRUE(owner.CreateTop(RECT{0, 0, 300, 300}, WS_VISIBLE));
    auto* menu = new CMenuXP;
    menu->AppendItem(0, Item(11, "查看资料", SolidIcon(qRgb(30, 160, 60))));
    const ACCEL f5{FVIRTKEY | FCONTROL | FSHIFT, static_cast<WORD>(VK_F1 + 4), 0};
    menu->AppendItem(MF_CHECKED, Item(12, "刷新"), &f5);
    menu->AppendSeparator();
    menu->AppendItem(MF_GRAYED, Item(13, "请他离开", SolidIcon(qRgb(200, 40, 40))));
    auto* sub = new CMenuXP;
    sub->AppendItem(0, Item(21, "第一桌"));
    CMenuXPItem* more = Item(0, "更多");
    menu->AppendPopup(0, sub, more);
    // Copied now because the submenu object is gone by the time the handle is checked.
    const HMENU subHandle = sub->m_hMenu;

    QImage shot;
    // TrackPopupMenu does not return until the menu closes, so the input is queued first and runs
    // inside the menu's own event loop.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(PumpUntil([] { return QApplication::activePopupWidget() != nullptr; }));
        QWidget* popup = QApplication::activePopupWidget();
        RECT first{};
        ASSERT_TRUE(GetMenuItemRect(nullptr, *menu, 0, &first));
        // Hovering over the first item makes the picture show a selected row. GetMenuItemRect
        // answers in screen coordinates, hence the mapping to the popup.
        SendMouse(popup, QEvent::MouseMove, Qt::NoButton, Qt::NoButton,
                  popup->mapFromGlobal(QPoint(first.left + 20, (first.top + first.bottom) / 2)));
        PumpFor(20);
        shot = popup->grab().toImage();
        RECT second{};
        ASSERT_TRUE(GetMenuItemRect(nullptr, *menu, 1, &second));
        const QPoint at = popup->mapFromGlobal(QPoint(second.left + 20, (second.top + second.bottom) / 2));
        SendMouse(popup, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, at);
        // A release over the item is enough to choose it; no press is sent.
        SendMouse(popup, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
    });
    // With TPM_RETURNCMD the call returns the chosen item's id: position 1 in the menu is the item
    // with id 12.
    EXPECT_EQ(menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, 20, 20, &owner), 12);
    // Still null if the queued steps stopped before the picture was taken.
    ASSERT_FALSE(shot.isNull());
    const QString folder = QCoreApplication::applicationDirPath() + "/../shots/controls";
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + "/menu-open.png"));
    delete menu;
    EXPECT_FALSE(IsMenu(subHandle));  // the submenu went with it
}
}  // namespace
