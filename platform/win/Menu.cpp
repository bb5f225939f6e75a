// Popup menus: items, submenus and separators, shown at a point until one is chosen.
#include "Menu.h"

#include "Bitmap.h"
#include "DC.h"
#include "Font.h"
#include "Messaging.h"
#include "Pen.h"
#include "Screen.h"
#include "SysColors.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {
class CMenuPopup;
constexpr int kBorder = 3;  // the popup's frame
constexpr int kCheckColumn = 17;  // the tick column of plain items
constexpr int kArrowColumn = 17;  // the submenu arrow column
constexpr int kSeparatorHeight = 9;

// One entry of a menu. InsertMenu fills either id or sub, never both: a submenu item keeps id 0,
// and code that needs to tell the two kinds apart tests sub.
struct MenuItem {
    UINT flags = 0;
    uintptr_t id = 0;
    std::string text;  // plain items, GBK
    HMENU sub = nullptr;  // MF_POPUP
    uintptr_t data = 0;  // owner-drawn items
};

// The state behind one menu handle, owned by the table in Menus(). The object pointer is not
// owned: CMenu::Attach sets it, and Detach or DestroyMenu breaks the link from whichever side ends
// first.
struct MenuData {
    std::vector<MenuItem> items;
    CMenu* object = nullptr;  // the object attached to the handle
    std::unique_ptr<CMenu> temporary;  // what GetSubMenu hands out for an unattached handle
    int defaultItem = -1;
    CMenuPopup* popup = nullptr;  // while the menu shows
};

// The table that gives HMENU values their meaning: a handle is a key here, not an address. Each
// MenuData sits behind its own pointer, so a MenuData* stays valid while other menus are created
// or destroyed, until its own menu goes.
std::map<uintptr_t, std::unique_ptr<MenuData>>& Menus()
{
    static std::map<uintptr_t, std::unique_ptr<MenuData>> menus;
    return menus;
}

// Looks the handle up afresh on each call, so a null or destroyed handle gives null instead of a
// dangling pointer. Code that sends messages to the owner calls this again afterwards, because a
// handler may have destroyed the menu.
MenuData* Data(HMENU menu)
{
    auto& menus = Menus();
    auto found = menus.find(reinterpret_cast<uintptr_t>(menu));
    return found == menus.end() ? nullptr : found->second.get();
}

// The item by position, or by command anywhere in the menu and its submenus.
MenuItem* FindItem(HMENU menu, UINT item, UINT flags, HMENU* holder = nullptr, int* position = nullptr)
{
    MenuData* data = Data(menu);
    if (!data)
        return nullptr;
    if (flags & MF_BYPOSITION) {
        if (item >= data->items.size())
            return nullptr;
        if (holder)
            *holder = menu;
        if (position)
            *position = static_cast<int>(item);
        return &data->items[item];
    }
    // The search by command goes depth first and descends into a submenu instead of comparing its
    // item, so a submenu item itself can be found by position only. With duplicate ids the first
    // in this order wins. The holder reports which menu really contains the item, which may be a
    // submenu of the one asked.
    for (size_t i = 0; i < data->items.size(); ++i) {
        MenuItem& entry = data->items[i];
        if (entry.sub) {
            if (MenuItem* inner = FindItem(entry.sub, item, flags, holder, position))
                return inner;
        } else if (entry.id == item) {
            if (holder)
                *holder = menu;
            if (position)
                *position = static_cast<int>(i);
            return &entry;
        }
    }
    return nullptr;
}

// Greyed items count as selectable: they can be highlighted by mouse or keys, and Activate then
// refuses to choose them.
bool Selectable(const MenuItem& item)
{
    return !(item.flags & MF_SEPARATOR);
}

bool Enabled(const MenuItem& item)
{
    return !(item.flags & (MF_GRAYED | MF_DISABLED));
}

// Creates the font on first use and leaves it in the caller's object, so one popup measures and
// draws its items with the same font and makes it once.
CFont* MenuFont(CFont& font)
{
    if (!font.GetSafeHandle()) {
        LOGFONT logFont{};
        GetMenuLogFont(&logFont);
        font.CreateFontIndirect(&logFont);
    }
    return &font;
}

// What one TrackPopupMenu call shares between its popups.
struct TrackState {
    HWND owner = nullptr;
    QEventLoop* loop = nullptr;
    bool done = false;
    uintptr_t chosen = 0;
    // Kept apart from chosen because 0 can be a command id; chosen alone could not tell that
    // choice from a cancelled menu.
    bool haveChoice = false;
};

// The window of one showing menu; a submenu's popup is its child popup.
class CMenuPopup : public QWidget {
public:
    CMenuPopup(HMENU menu, TrackState* state, CMenuPopup* parentPopup)
        : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), m_menu(menu), m_state(state), m_parent(parentPopup)
    {
        setMouseTracking(true);
        // The top popup lives on the stack of TrackPopupMenu and child popups are deleted by
        // CloseChild, so Qt must not delete either of them when it closes the window.
        setAttribute(Qt::WA_DeleteOnClose, false);
        if (MenuData* data = Data(menu))
            data->popup = this;
        // Layout has to come first: Render takes its bitmap size from the window size and its item
        // positions from m_rects, and both are set there. The owner is asked to measure and draw
        // during construction, so the menu must be filled before a popup is made for it.
        Layout();
        Render();
    }
    ~CMenuPopup() override
    {
        // The child goes first because it holds a pointer to this popup as its parent.
        CloseChild();
        // The menu may have been destroyed while it was showing, in which case there is no entry
        // left to clear.
        if (MenuData* data = Data(m_menu); data && data->popup == this)
            data->popup = nullptr;
    }

    QRect ItemRect(int position) const
    {
        return position >= 0 && position < static_cast<int>(m_rects.size()) ? m_rects[static_cast<size_t>(position)]
                                                                            : QRect();
    }
    // Places the popup with its corner at the point as the alignment flags say, on the screen.
    void Place(QPoint at, UINT flags)
    {
        QPoint corner = at;
        if (flags & TPM_RIGHTALIGN)
            corner.rx() -= width();
        else if (flags & TPM_CENTERALIGN)
            corner.rx() -= width() / 2;
        if (flags & TPM_BOTTOMALIGN)
            corner.ry() -= height();
        else if (flags & TPM_VCENTERALIGN)
            corner.ry() -= height() / 2;
        // QRect::right() is the last pixel inside, hence the + 1. On a screen from 0 to 1919 a
        // popup 200 wide asked for at x 1800 moves to 1720. The inner std::max keeps the upper
        // bound from falling below the lower one, which std::clamp requires; a popup wider than
        // the screen therefore starts at its left edge.
        const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
        if (screen.isValid()) {
            corner.setX(std::clamp(corner.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - width())));
            corner.setY(std::clamp(corner.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - height())));
        }
        move(corner);
    }
    // Ends the whole menu: closes every popup and leaves the loop.
    void Finish(bool chosen, uintptr_t id)
    {
        // The first call decides the result. Closing the popups afterwards can lead here again
        // through closeEvent, and that must not replace a choice with a cancel.
        if (m_state->done)
            return;
        m_state->done = true;
        m_state->haveChoice = chosen;
        m_state->chosen = id;
        if (m_state->loop)
            m_state->loop->quit();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_canvas);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // While popups are open Qt sends mouse events to the active popup even when the pointer is
        // outside it. The handlers therefore work from the screen point, find the popup that is
        // really under it and convert the point to that popup's coordinates.
        const QPoint global = event->globalPosition().toPoint();
        if (CMenuPopup* over = PopupAt(global))
            over->HoverAt(over->mapFromGlobal(global));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (!PopupAt(event->globalPosition().toPoint()))
            Top()->Finish(false, 0);
    }
    // Items are chosen on release, not on press, and the button is not checked, so a right click
    // chooses as well. A release outside the popups, on a border or on a separator does nothing.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const QPoint global = event->globalPosition().toPoint();
        if (CMenuPopup* over = PopupAt(global))
            over->ChooseAt(over->mapFromGlobal(global));
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Up:
            Step(-1);
            break;
        case Qt::Key_Down:
            Step(+1);
            break;
        case Qt::Key_Right:
            OpenChild(true);
            break;
        case Qt::Key_Left:
            if (m_parent)
                m_parent->CloseChild();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Activate(m_hot, true);
            break;
        case Qt::Key_Escape:
            if (m_parent)
                m_parent->CloseChild();
            else
                Finish(false, 0);
            break;
        default:
            break;
        }
    }
    void closeEvent(QCloseEvent* event) override
    {
        // Qt closes a popup on a click elsewhere: that ends the menu, unless we close it.
        if (!m_closing)
            Top()->Finish(false, 0);
        QWidget::closeEvent(event);
    }

private:
    CMenuPopup* Top()
    {
        CMenuPopup* top = this;
        while (top->m_parent)
            top = top->m_parent;
        return top;
    }
    // The innermost popup of this chain under a screen point.
    CMenuPopup* PopupAt(QPoint global)
    {
        CMenuPopup* deepest = Top();
        while (deepest->m_child)
            deepest = deepest->m_child;
        // Goes from the innermost popup outwards because a submenu overlaps its parent, at least
        // by the parent's border and by more when Place had to push it back onto the screen. The
        // submenu lies on top, so it must win.
        for (CMenuPopup* popup = deepest; popup; popup = popup->m_parent)
            if (popup->isVisible() && popup->frameGeometry().contains(global))
                return popup;
        return nullptr;
    }
    int ItemAt(QPoint local) const
    {
        for (size_t i = 0; i < m_rects.size(); ++i)
            if (m_rects[i].contains(local) && !m_rects[i].isEmpty())
                return static_cast<int>(i);
        return -1;
    }
    void HoverAt(QPoint local)
    {
        const int item = ItemAt(local);
        // Over the frame there is no item, and the last hot item stays lit with its submenu open.
        // That lets the pointer cross the border on its way into the submenu.
        if (item < 0)
            return;
        SetHot(item);
        OpenChild(false);
    }
    void ChooseAt(QPoint local) { Activate(ItemAt(local), false); }
    // Takes an item as chosen. Separators, disabled items and positions out of range, such as the
    // -1 that ItemAt gives for the frame, are ignored and the menu stays open.
    void Activate(int item, bool byKey)
    {
        MenuData* data = Data(m_menu);
        if (!data || item < 0 || item >= static_cast<int>(data->items.size()))
            return;
        const MenuItem& entry = data->items[static_cast<size_t>(item)];
        if (!Selectable(entry) || !Enabled(entry))
            return;
        // A submenu item never ends the menu. Enter opens it and selects its first item; a click
        // needs to do nothing, since hovering has already opened it.
        if (entry.sub) {
            if (byKey)
                OpenChild(true);
            return;
        }
        Top()->Finish(true, entry.id);
    }
    void Step(int direction)
    {
        MenuData* data = Data(m_menu);
        if (!data || data->items.empty())
            return;
        const int count = static_cast<int>(data->items.size());
        int item = m_hot;
        for (int tries = 0; tries < count; ++tries) {
            // Wraps round at both ends; adding count keeps the left side of % from going negative.
            // With 3 items, Up from item 0 gives (0 - 1 + 3) % 3 = 2. With nothing hot yet, Down
            // starts at the first item and Up at the last. The loop makes at most count tries, so
            // a menu of separators alone ends it without a selection.
            item = item < 0 ? (direction > 0 ? 0 : count - 1) : (item + direction + count) % count;
            // Items with an empty rectangle, such as an owner-drawn one measured with height 0,
            // are passed over, since a highlight on them could not be seen.
            if (Selectable(data->items[static_cast<size_t>(item)]) && !ItemRect(item).isEmpty()) {
                SetHot(item);
                return;
            }
        }
    }
    void SetHot(int item)
    {
        // Mouse moves within one item end here, so the owner gets one WM_MENUSELECT per change and
        // the popup is not drawn again for each move.
        if (item == m_hot)
            return;
        m_hot = item;
        // An open submenu stays only while the item it belongs to is hot; moving to another item
        // closes it before the owner is told.
        if (m_child &&
            (!Data(m_menu) || item < 0 || Data(m_menu)->items[static_cast<size_t>(item)].sub != m_child->m_menu))
            CloseChild();
        MenuData* data = Data(m_menu);
        if (data && item >= 0 && m_state->owner) {
            const MenuItem& entry = data->items[static_cast<size_t>(item)];
            // The low word of WM_MENUSELECT is the position for a submenu item and the command id
            // for the others: a submenu in third place is reported as 2. The flags let the owner
            // tell which of the two it got.
            const UINT flags = (entry.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_OWNERDRAW)) |
                MF_HILITE;
            ::SendMessage(m_state->owner, WM_MENUSELECT,
                          MAKEWPARAM(static_cast<int>(entry.sub ? static_cast<uintptr_t>(item) : entry.id),
                                     static_cast<int>(flags)),
                          reinterpret_cast<LPARAM>(m_menu));
        }
        Render();
    }
    // Opens the submenu of the hot item, or keeps the one that is already open. Hovering passes
    // false, so nothing in the submenu is lit until the pointer enters it; the keyboard passes
    // true and goes straight to its first item.
    void OpenChild(bool selectFirst)
    {
        MenuData* data = Data(m_menu);
        if (!data || m_hot < 0)
            return;
        const MenuItem& entry = data->items[static_cast<size_t>(m_hot)];
        if (!entry.sub || !Enabled(entry) || !Data(entry.sub))
            return;
        if (!m_child) {
            // Sent before the child popup is made because its constructor measures and draws the
            // items; whatever the owner adds or changes in answer to this message is then part of
            // the layout.
            if (m_state->owner)
                ::SendMessage(m_state->owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(entry.sub), m_hot);
            m_child = new CMenuPopup(entry.sub, m_state, this);
            const QRect item = ItemRect(m_hot);
            // The child's first item starts kBorder below its own top edge, so raising the child
            // by kBorder puts that item level with the one that opened it.
            m_child->Place(mapToGlobal(QPoint(item.right() + 1, item.top() - kBorder)), TPM_LEFTALIGN);
            m_child->show();
        }
        if (selectFirst && m_child->m_hot < 0)
            m_child->Step(+1);
    }
    void CloseChild()
    {
        if (!m_child)
            return;
        // m_child is cleared before the child is closed, so that nothing reached from its close
        // event finds it there. The m_closing flag tells closeEvent that this is not a click
        // elsewhere; without it, closing a submenu would end the whole menu.
        CMenuPopup* child = std::exchange(m_child, nullptr);
        child->m_closing = true;
        child->close();
        delete child;
    }
    void Measure(const MenuItem& item, int position, int* width, int* height);
    void Layout();
    void Render();
    void DrawPlain(CDC& dc, const MenuItem& item, const CRect& rect, bool hot);
    static void DrawArrow(CDC& dc, const CRect& rect, COLORREF colour);

    HMENU m_menu;
    TrackState* m_state;
    CMenuPopup* m_parent;
    CMenuPopup* m_child = nullptr;
    std::vector<QRect> m_rects;
    QImage m_canvas;
    int m_hot = -1;
    bool m_closing = false;
    CFont m_font;
};
}  // namespace

void CMenuPopup::Measure(const MenuItem& item, int, int* width, int* height)
{
    // The owner window is asked first and the attached CMenu object only if the owner returns 0.
    // If neither fills in a size the height stays 0 and the item takes no room. The check mark
    // width less 1 is added to the width that was asked for.
    if (item.flags & MF_OWNERDRAW) {
        MEASUREITEMSTRUCT measure{ODT_MENU, 0, static_cast<UINT>(item.id), 0, 0, item.data};
        const LRESULT answered = m_state->owner
            ? ::SendMessage(m_state->owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure))
            : 0;
        if (!answered)
            if (CMenu* object = CMenu::FromHandlePermanent(m_menu))
                object->MeasureItem(&measure);
        *width = static_cast<int>(measure.itemWidth) + GetSystemMetrics(SM_CXMENUCHECK) - 1;
        *height = static_cast<int>(measure.itemHeight);
        return;
    }
    if (item.flags & MF_SEPARATOR) {
        *width = 0;
        *height = kSeparatorHeight;
        return;
    }
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(MenuFont(m_font));
    // Text after a tab is the shortcut, shown at the right. The trail byte of a GBK character is
    // 0x40 or above, so a byte search for the tab cannot hit half a character. A label 60 wide
    // with a shortcut 40 wide needs 17 + 60 + 40 + 20 + 17 = 154; without a shortcut the gap of 20
    // falls away too.
    const size_t tab = item.text.find('\t');
    const CSize label = dc.GetTextExtent(item.text.substr(0, tab));
    const CSize accel = tab == std::string::npos ? CSize(0, 0) : dc.GetTextExtent(item.text.substr(tab + 1));
    dc.SelectObject(old);
    *width = kCheckColumn + label.cx + (accel.cx ? accel.cx + 20 : 0) + kArrowColumn;
    *height = std::max(static_cast<int>(label.cy) + 7, 19);
}

// Measures the items, then places them column by column, and sizes the window to fit. m_rects gets
// one rectangle for each item in the same order, so an index means the same item in both lists.
void CMenuPopup::Layout()
{
    m_rects.clear();
    MenuData* data = Data(m_menu);
    if (!data)
        return;
    struct Column {
        int first;
        int width = 0;
        int height = 0;
    };
    std::vector<Column> columns{{0}};
    std::vector<QSize> sizes;
    for (size_t i = 0; i < data->items.size(); ++i) {
        const MenuItem& item = data->items[i];
        // A break flag on the very first item is ignored, since it would leave an empty column
        // before it.
        if (i > 0 && (item.flags & (MF_MENUBREAK | MF_MENUBARBREAK)))
            columns.push_back(Column{static_cast<int>(i)});
        int width = 0, height = 0;
        Measure(item, static_cast<int>(i), &width, &height);
        sizes.emplace_back(std::max(0, width), std::max(0, height));
        columns.back().width = std::max(columns.back().width, std::max(0, width));
        columns.back().height += std::max(0, height);
    }
    // The items of a column all get the width of its widest one, so the highlight spans the
    // column. With columns 100 and 80 wide the second starts at x 103 and the window is 3 + 100 +
    // 80 + 3 = 186 wide.
    int x = kBorder, tallest = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
        const int end = c + 1 < columns.size() ? columns[c + 1].first : static_cast<int>(data->items.size());
        int y = kBorder;
        for (int i = columns[c].first; i < end; ++i) {
            m_rects.emplace_back(x, y, columns[c].width, sizes[static_cast<size_t>(i)].height());
            y += sizes[static_cast<size_t>(i)].height();
        }
        x += columns[c].width;
        tallest = std::max(tallest, columns[c].height);
    }
    // The lower bound matters for a menu without items: its window becomes 7 wide and 6 high
    // instead of having no inside at all.
    resize(std::max(x + kBorder, 2 * kBorder + 1), tallest + 2 * kBorder);
}

// Draws the whole popup into m_canvas, and paintEvent just copies that picture. Owner-drawn items
// are thus asked to draw when the popup is made or the hot item changes, not each time Qt repaints
// the window.
void CMenuPopup::Render()
{
    MenuData* data = Data(m_menu);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, std::max(1, width()), std::max(1, height()));
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    const CRect whole(0, 0, width(), height());
    dc.FillSolidRect(&whole, GetSysColor(COLOR_MENU));
    dc.FillSolidRect(0, 0, whole.right, 1, GetSysColor(COLOR_BTNSHADOW));
    dc.FillSolidRect(0, whole.bottom - 1, whole.right, 1, GetSysColor(COLOR_BTNSHADOW));
    dc.FillSolidRect(0, 0, 1, whole.bottom, GetSysColor(COLOR_BTNSHADOW));
    dc.FillSolidRect(whole.right - 1, 0, 1, whole.bottom, GetSysColor(COLOR_BTNSHADOW));
    CMenu* object = CMenu::FromHandlePermanent(m_menu);
    // Both bounds are tested because m_rects dates from the construction of the popup, while the
    // menu's items can change during its showing.
    for (size_t i = 0; data && i < data->items.size() && i < m_rects.size(); ++i) {
        const MenuItem& item = data->items[i];
        const QRect r = m_rects[i];
        // CRect ends one past the last pixel while QRect::right() is the last pixel itself, so the
        // edges are computed from the width and height.
        const CRect rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
        const bool hot = static_cast<int>(i) == m_hot;
        if (item.flags & MF_OWNERDRAW) {
            UINT state = 0;
            if (hot)
                state |= ODS_SELECTED;
            if (item.flags & MF_GRAYED)
                state |= ODS_GRAYED;
            // A greyed item is reported as disabled too, whereas one with MF_DISABLED alone is not
            // reported as greyed.
            if (item.flags & (MF_GRAYED | MF_DISABLED))
                state |= ODS_DISABLED;
            if (item.flags & MF_CHECKED)
                state |= ODS_CHECKED;
            if (data->defaultItem == static_cast<int>(i))
                state |= ODS_DEFAULT;
            DRAWITEMSTRUCT draw{ODT_MENU, 0,        static_cast<UINT>(item.id), ODA_DRAWENTIRE, state, nullptr, &dc,
                                rect,     item.data};
            const LRESULT answered = m_state->owner
                ? ::SendMessage(m_state->owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw))
                : 0;
            if (!answered && object)
                object->DrawItem(&draw);
            // As the system does, the arrow of a submenu is drawn over the owner's drawing.
            if (item.sub)
                DrawArrow(dc, rect, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
            continue;
        }
        DrawPlain(dc, item, rect, hot);
    }
    // The copy must be taken while the bitmap is still selected, and it must be a deep one,
    // because the bitmap ends with this method and the canvas is used by later paints.
    m_canvas = dc.GetImage()->copy();
    dc.SelectObject(oldBitmap);
    update();
}

void CMenuPopup::DrawPlain(CDC& dc, const MenuItem& item, const CRect& rect, bool hot)
{
    if (item.flags & MF_SEPARATOR) {
        // A dark line with a light one directly below gives the etched look. In a separator 9
        // high, middle is top + 4, so the lines fall on rows 3 and 4.
        const int middle = rect.top + rect.Height() / 2;
        dc.FillSolidRect(rect.left + 1, middle - 1, rect.Width() - 2, 1, GetSysColor(COLOR_BTNSHADOW));
        dc.FillSolidRect(rect.left + 1, middle, rect.Width() - 2, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        return;
    }
    const bool enabled = Enabled(item);
    dc.FillSolidRect(&rect, GetSysColor(hot ? COLOR_HIGHLIGHT : COLOR_MENU));
    const COLORREF text = !enabled ? GetSysColor(COLOR_GRAYTEXT)
                                   : GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    CFont* oldFont = dc.SelectObject(MenuFont(m_font));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(text);
    const size_t tab = item.text.find('\t');
    // Label and shortcut share this one rectangle, the first aligned left and the second right.
    // Measure reserved room for both with a gap, so they do not run into each other.
    CRect label(rect.left + kCheckColumn, rect.top, rect.right - kArrowColumn, rect.bottom);
    dc.DrawText(item.text.substr(0, tab), &label, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    if (tab != std::string::npos)
        dc.DrawText(item.text.substr(tab + 1), &label, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    dc.SelectObject(oldFont);
    CPen pen(PS_SOLID, 1, text);
    CPen* oldPen = dc.SelectObject(&pen);
    if (item.flags & MF_CHECKED) {
        const int x = rect.left + 5, y = rect.top + (rect.Height() - 8) / 2;
        // The same tick is drawn three times, each one pixel lower, which makes the stroke three
        // pixels thick with a pen of width 1.
        for (int k = 0; k < 3; ++k) {
            dc.MoveTo(x, y + 3 + k);
            dc.LineTo(x + 2, y + 5 + k);
            dc.LineTo(x + 7, y + k);
        }
    }
    // The local pen is taken out of the DC before it is destroyed at the end of the method.
    dc.SelectObject(oldPen);
    if (item.sub)
        DrawArrow(dc, rect, text);
}

void CMenuPopup::DrawArrow(CDC& dc, const CRect& rect, COLORREF colour)
{
    const int x = rect.right - 10, y = rect.top + rect.Height() / 2;
    // Four columns of pixels, 7, 5, 3 and 1 high around the middle row, form a triangle pointing
    // right. It spans right - 10 to right - 7, inside the arrow column that Measure reserved.
    for (int k = 0; k < 4; ++k)
        dc.FillSolidRect(x + k, y - 3 + k, 1, 7 - 2 * k, colour);
}

HMENU CreatePopupMenu()
{
    // Handles come from a counter and are not reused after a menu is destroyed, so an old handle
    // finds nothing instead of reaching a newer menu.
    static uintptr_t next = 0x7E000000;
    const uintptr_t id = ++next;
    Menus()[id] = std::make_unique<MenuData>();
    return reinterpret_cast<HMENU>(id);
}

BOOL IsMenu(HMENU menu)
{
    return Data(menu) ? TRUE : FALSE;
}

BOOL DestroyMenu(HMENU menu)
{
    auto& menus = Menus();
    auto found = menus.find(reinterpret_cast<uintptr_t>(menu));
    if (found == menus.end())
        return FALSE;
    // The entry leaves the table before anything else is torn down. The CMenu that GetSubMenu may
    // have stored in temporary still holds this handle, and its destructor calls DestroyMenu again
    // when data goes; by then the handle is unknown and that call just returns FALSE.
    std::unique_ptr<MenuData> data = std::move(found->second);
    menus.erase(found);
    // The attached object forgets the handle, or it would go on using a menu that is gone.
    if (data->object)
        data->object->m_hMenu = nullptr;
    for (const MenuItem& item : data->items)
        if (item.sub)
            DestroyMenu(item.sub);
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, uintptr_t id, const char* text)
{
    MenuData* data = Data(menu);
    if (!data)
        return FALSE;
    MenuItem item;
    // MF_BYPOSITION says how to read the position argument and is no property of the item, so it
    // is not stored.
    item.flags = flags & ~MF_BYPOSITION;
    // With MF_POPUP the id argument carries the submenu's handle. The item takes that menu over:
    // destroying the parent menu destroys it as well. A handle that is not a live menu is refused
    // before anything is inserted.
    if (flags & MF_POPUP) {
        item.sub = reinterpret_cast<HMENU>(id);
        if (!Data(item.sub))
            return FALSE;
    } else {
        item.id = id;
    }
    // For owner-drawn items the text argument is an opaque value, kept as it is and handed back in
    // itemData; it is never read as a string.
    if (flags & MF_OWNERDRAW)
        item.data = reinterpret_cast<uintptr_t>(text);
    else if (!(flags & MF_SEPARATOR) && text)
        item.text = text;
    // The end of the menu is the fallback. Position -1 asks for it, a position past the end is cut
    // to it (9 in a menu of 4 items becomes 4), and so does a command id that is not found
    // directly in this menu.
    size_t at = data->items.size();
    if (position != static_cast<UINT>(-1)) {
        if (flags & MF_BYPOSITION) {
            at = std::min<size_t>(position, data->items.size());
        } else {
            int found = -1;
            HMENU holder = nullptr;
            if (FindItem(menu, position, MF_BYCOMMAND, &holder, &found) && holder == menu)
                at = static_cast<size_t>(found);
        }
    }
    data->items.insert(data->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, uintptr_t id, const char* text)
{
    return InsertMenu(menu, static_cast<UINT>(-1), flags | MF_BYPOSITION, id, text);
}

namespace {
BOOL Remove(HMENU menu, UINT position, UINT flags, bool destroy)
{
    HMENU holder = nullptr;
    int at = -1;
    if (!FindItem(menu, position, flags, &holder, &at))
        return FALSE;
    MenuData* data = Data(holder);
    // The submenu handle is read before the erase, which destroys the item. With destroy false the
    // submenu lives on without a parent, and whoever holds its handle has to destroy it.
    const HMENU sub = data->items[static_cast<size_t>(at)].sub;
    data->items.erase(data->items.begin() + at);
    if (destroy && sub)
        DestroyMenu(sub);
    return TRUE;
}
}  // namespace

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    return Remove(menu, position, flags, true);
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    return Remove(menu, position, flags, false);
}

int GetMenuItemCount(HMENU menu)
{
    MenuData* data = Data(menu);
    return data ? static_cast<int>(data->items.size()) : -1;
}

// Returns -1 both for a position out of range and for a submenu item, which has no command id.
UINT GetMenuItemID(HMENU menu, int position)
{
    MenuData* data = Data(menu);
    if (!data || position < 0 || position >= static_cast<int>(data->items.size()))
        return static_cast<UINT>(-1);
    const MenuItem& item = data->items[static_cast<size_t>(position)];
    return item.sub ? static_cast<UINT>(-1) : static_cast<UINT>(item.id);
}

HMENU GetSubMenu(HMENU menu, int position)
{
    MenuData* data = Data(menu);
    if (!data || position < 0 || position >= static_cast<int>(data->items.size()))
        return nullptr;
    return data->items[static_cast<size_t>(position)].sub;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    MenuItem* entry = FindItem(menu, item, flags);
    if (!entry)
        return static_cast<UINT>(-1);
    UINT state = entry->flags &
        (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_OWNERDRAW | MF_POPUP | MF_MENUBREAK |
         MF_MENUBARBREAK);
    if (entry->sub)
        state |= static_cast<UINT>(GetMenuItemCount(entry->sub)) << 8;
    return state;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    MenuItem* entry = FindItem(menu, item, flags);
    if (!entry)
        return static_cast<UINT>(-1);
    const UINT old = entry->flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together by those in flags, so passing neither of them enables the
    // item. The old bits are returned, and -1 means that the item was not found.
    entry->flags = (entry->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    MenuItem* entry = FindItem(menu, item, flags);
    if (!entry)
        return static_cast<DWORD>(-1);
    const DWORD old = entry->flags & MF_CHECKED;
    entry->flags = (entry->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info)
{
    MenuItem* entry = info ? FindItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND) : nullptr;
    if (!entry)
        return FALSE;
    if (info->fMask & MIIM_FTYPE)
        info->fType = entry->flags & (MFT_OWNERDRAW | MFT_SEPARATOR | MF_MENUBREAK | MF_MENUBARBREAK);
    if (info->fMask & MIIM_STATE)
        info->fState = entry->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    if (info->fMask & MIIM_ID)
        info->wID = static_cast<UINT>(entry->sub ? reinterpret_cast<uintptr_t>(entry->sub) : entry->id);
    if (info->fMask & MIIM_SUBMENU)
        info->hSubMenu = entry->sub;
    if (info->fMask & MIIM_DATA)
        info->dwItemData = entry->data;
    // At most cch bytes are written, the terminator included: with cch 4 the text "Paste" arrives
    // as "Pas". A cch of 0 has to be ruled out first because there would be no room even for the
    // terminator.
    if ((info->fMask & MIIM_STRING) && info->dwTypeData && info->cch > 0) {
        const size_t n = std::min<size_t>(entry->text.size(), info->cch - 1);
        std::memcpy(info->dwTypeData, entry->text.data(), n);
        info->dwTypeData[n] = '\0';
    }
    return TRUE;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition)
{
    MenuData* data = Data(menu);
    if (!data)
        return FALSE;
    if (item == static_cast<UINT>(-1)) {
        data->defaultItem = -1;
        return TRUE;
    }
    HMENU holder = nullptr;
    int at = -1;
    // The default is stored as a position in this menu, so an item found inside a submenu is
    // refused. Render passes it on to owner-drawn items as ODS_DEFAULT.
    if (!FindItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &holder, &at) || holder != menu)
        return FALSE;
    data->defaultItem = at;
    return TRUE;
}

// Works only while the menu is on the screen, since the rectangles belong to its popup. The result
// is in screen coordinates, with right and bottom one past the last pixel.
BOOL GetMenuItemRect(HWND, HMENU menu, UINT position, RECT* rect)
{
    MenuData* data = Data(menu);
    if (!data || !data->popup || !rect || !data->popup->isVisible())
        return FALSE;
    const QRect item = data->popup->ItemRect(static_cast<int>(position));
    if (item.isNull())
        return FALSE;
    const QPoint corner = data->popup->mapToGlobal(item.topLeft());
    *rect = RECT{corner.x(), corner.y(), corner.x() + item.width(), corner.y() + item.height()};
    return TRUE;
}

// Shows the menu and does not return until it is over, running its own event loop meanwhile. A
// menu that is already showing is refused, because MenuData has room for one popup. The result is
// 0 when nothing was chosen, the command id with TPM_RETURNCMD, and otherwise TRUE.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    AssertUiThread("TrackPopupMenu");
    if (!Data(menu) || Data(menu)->popup)
        return FALSE;
    TrackState state;
    state.owner = owner;
    // The owner hears of the menu before the popup exists, so it can still add, enable or check
    // items and have them measured and drawn.
    if (owner) {
        ::SendMessage(owner, WM_ENTERMENULOOP, TRUE, 0);
        ::SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    }
    if (!Data(menu))
        return FALSE;
    QEventLoop loop;
    state.loop = &loop;
    {
        CMenuPopup popup(menu, &state, nullptr);
        popup.Place(QPoint(x, y), flags);
        popup.show();
        popup.activateWindow();
        CModalLoopScope modal;
        // Showing the popup can already have finished the menu. A quit() sent before exec() has no
        // effect on the loop, so starting it then would wait for an end that has already happened.
        if (!state.done)
            loop.exec();
    }
    // Handlers that ran inside the loop may have destroyed the owner window. The popup's scope has
    // ended by now, so the owner gets this message with the menu off the screen.
    if (owner && IsWindow(owner))
        ::SendMessage(owner, WM_EXITMENULOOP, TRUE, 0);
    if (!state.haveChoice)
        return 0;
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(state.chosen);
    // Posted, not sent, so the command is handled after this call has returned to its caller.
    if (owner && !(flags & TPM_NONOTIFY))
        ::PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<int>(state.chosen), 0), 0);
    return TRUE;
}

void GetMenuLogFont(LOGFONT* font)
{
    if (!font)
        return;
    *font = LOGFONT{};
    // A negative height asks for the height of the characters themselves, here 12 pixels, without
    // the font's internal leading.
    font->lfHeight = -12;
    font->lfWeight = FW_NORMAL;
    font->lfCharSet = GB2312_CHARSET;
    CFont::FillLogFontFace(font, "宋体");
}

namespace {
struct KeyName {
    UINT vk;
    UINT scan;
    const char* name;
};
// Scan codes of the standard keyboard and the names its layout gives them.
constexpr KeyName kKeys[] = {
    {VK_ESCAPE, 0x01, "Esc"},
    {VK_BACK, 0x0E, "Backspace"},
    {VK_TAB, 0x0F, "Tab"},
    {VK_RETURN, 0x1C, "Enter"},
    {VK_SPACE, 0x39, "Space"},
    {VK_INSERT, 0x152, "Insert"},
    {VK_DELETE, 0x153, "Delete"},
    {VK_HOME, 0x147, "Home"},
    {VK_END, 0x14F, "End"},
    {VK_PRIOR, 0x149, "Page Up"},
    {VK_NEXT, 0x151, "Page Down"},
    {VK_LEFT, 0x14B, "Left"},
    {VK_RIGHT, 0x14D, "Right"},
    {VK_UP, 0x148, "Up"},
    {VK_DOWN, 0x150, "Down"},
    {VK_F1, 0x3B, "F1"},
    {VK_F1 + 1, 0x3C, "F2"},
    {VK_F1 + 2, 0x3D, "F3"},
    {VK_F1 + 3, 0x3E, "F4"},
    {VK_F1 + 4, 0x3F, "F5"},
    {VK_F1 + 5, 0x40, "F6"},
    {VK_F1 + 6, 0x41, "F7"},
    {VK_F1 + 7, 0x42, "F8"},
    {VK_F1 + 8, 0x43, "F9"},
    {VK_F1 + 9, 0x44, "F10"},
    {VK_F1 + 10, 0x57, "F11"},
    {VK_F1 + 11, 0x58, "F12"},
    {'1', 0x02, "1"},
    {'2', 0x03, "2"},
    {'3', 0x04, "3"},
    {'4', 0x05, "4"},
    {'5', 0x06, "5"},
    {'6', 0x07, "6"},
    {'7', 0x08, "7"},
    {'8', 0x09, "8"},
    {'9', 0x0A, "9"},
    {'0', 0x0B, "0"},
    {'Q', 0x10, "Q"},
    {'W', 0x11, "W"},
    {'E', 0x12, "E"},
    {'R', 0x13, "R"},
    {'T', 0x14, "T"},
    {'Y', 0x15, "Y"},
    {'U', 0x16, "U"},
    {'I', 0x17, "I"},
    {'O', 0x18, "O"},
    {'P', 0x19, "P"},
    {'A', 0x1E, "A"},
    {'S', 0x1F, "S"},
    {'D', 0x20, "D"},
    {'F', 0x21, "F"},
    {'G', 0x22, "G"},
    {'H', 0x23, "H"},
    {'J', 0x24, "J"},
    {'K', 0x25, "K"},
    {'L', 0x26, "L"},
    {'Z', 0x2C, "Z"},
    {'X', 0x2D, "X"},
    {'C', 0x2E, "C"},
    {'V', 0x2F, "V"},
    {'B', 0x30, "B"},
    {'N', 0x31, "N"},
    {'M', 0x32, "M"},
};
}  // namespace

UINT MapVirtualKey(UINT code, UINT mapType)
{
    if (mapType != MAPVK_VK_TO_VSC)
        return 0;
    for (const KeyName& key : kKeys)
        if (key.vk == code)
            return key.scan & 0xFF;
    return 0;
}

int GetKeyNameText(LONG lParam, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // The scan code sits in bits 16 to 23, as in the lParam of a key message: 0x001C0000 gives
    // 0x1C, which is "Enter". The low bytes in kKeys are all different, so comparing them alone
    // finds the right key.
    const UINT scan = (static_cast<UINT>(lParam) >> 16) & 0xFF;
    for (const KeyName& key : kKeys)
        if ((key.scan & 0xFF) == scan) {
            // The name is cut to leave room for the terminator, and the returned length does not
            // count it: with size 3 "Enter" becomes "En" and 2 is returned.
            const int n = std::min<int>(static_cast<int>(std::strlen(key.name)), size - 1);
            std::memcpy(buffer, key.name, static_cast<size_t>(n));
            buffer[n] = '\0';
            return n;
        }
    buffer[0] = '\0';
    return 0;
}

// An object that still has its menu destroys it together with the submenus. Call Detach first if
// the menu is to outlive the object.
CMenu::~CMenu()
{
    if (m_hMenu)
        DestroyMenu();
}

BOOL CMenu::CreatePopupMenu()
{
    // The test comes before the creation, because a menu made for an object that already has one
    // could not be attached and would be left without an owner.
    return m_hMenu ? FALSE : Attach(::CreatePopupMenu());
}

BOOL CMenu::DestroyMenu()
{
    // Detaching first clears the link on both sides, so the destruction below no longer touches
    // this object.
    HMENU menu = Detach();
    return menu ? ::DestroyMenu(menu) : FALSE;
}

BOOL CMenu::Attach(HMENU menu)
{
    MenuData* data = Data(menu);
    if (!data || m_hMenu)
        return FALSE;
    m_hMenu = menu;
    data->object = this;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU menu = std::exchange(m_hMenu, nullptr);
    // The back pointer is cleared only if it is this object's own. An object handed out by
    // GetSubMenu was never registered there and must not unhook the one that is.
    if (MenuData* data = Data(menu); data && data->object == this)
        data->object = nullptr;
    return menu;
}

// Gives the object set by Attach and not the temporary one from GetSubMenu, so an owner-drawn item
// falls back to DrawItem and MeasureItem of attached objects only.
CMenu* CMenu::FromHandlePermanent(HMENU menu)
{
    MenuData* data = Data(menu);
    return data ? data->object : nullptr;
}

BOOL CMenu::AppendMenu(UINT flags, uintptr_t id, const char* item)
{
    return ::AppendMenu(m_hMenu, flags, id, item);
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, uintptr_t id, const char* item)
{
    return ::InsertMenu(m_hMenu, position, flags, id, item);
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags)
{
    return ::DeleteMenu(m_hMenu, position, flags);
}

BOOL CMenu::RemoveMenu(UINT position, UINT flags)
{
    return ::RemoveMenu(m_hMenu, position, flags);
}

UINT CMenu::EnableMenuItem(UINT item, UINT flags)
{
    return ::EnableMenuItem(m_hMenu, item, flags);
}

UINT CMenu::CheckMenuItem(UINT item, UINT flags)
{
    return ::CheckMenuItem(m_hMenu, item, flags);
}

UINT CMenu::GetMenuItemCount() const
{
    return static_cast<UINT>(::GetMenuItemCount(m_hMenu));
}

UINT CMenu::GetMenuItemID(int position) const
{
    return ::GetMenuItemID(m_hMenu, position);
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const
{
    return ::GetMenuState(m_hMenu, item, flags);
}

// Returns the attached object if there is one, else a stand-by object made on the first call and
// returned again on later ones. Either way the caller does not own it, and the stand-by object
// ends with the submenu.
CMenu* CMenu::GetSubMenu(int position) const
{
    HMENU sub = ::GetSubMenu(m_hMenu, position);
    MenuData* data = Data(sub);
    if (!data)
        return nullptr;
    if (data->object)
        return data->object;
    if (!data->temporary) {
        data->temporary = std::make_unique<CMenu>();
        data->temporary->m_hMenu = sub;  // never destroys the handle: not attached
    }
    return data->temporary.get();
}

BOOL CMenu::GetMenuItemInfo(UINT item, MENUITEMINFO* info, BOOL byPosition)
{
    return ::GetMenuItemInfo(m_hMenu, item, byPosition, info);
}

BOOL CMenu::SetDefaultItem(UINT item, BOOL byPosition)
{
    return ::SetMenuDefaultItem(m_hMenu, item, static_cast<UINT>(byPosition));
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect)
{
    // Without an owner no messages are sent, so the choice can be learnt only through
    // TPM_RETURNCMD.
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->GetSafeHwnd() : nullptr, rect);
}

// Called for an owner-drawn item when the owner window did not answer WM_DRAWITEM; a derived class
// draws its items here.
void CMenu::DrawItem(DRAWITEMSTRUCT*) {}

void CMenu::MeasureItem(MEASUREITEMSTRUCT*) {}
