// The combo box ("ComboBox"): a drop-down list, or an edit box with a drop-down list.
#include "ComboBox.h"

#include "Bitmap.h"
#include "Brush.h"
#include "DC.h"
#include "Edit.h"
#include "Font.h"
#include "PaintDC.h"
#include "Screen.h"
#include "SysColors.h"
#include "SystemWindow.h"
#include "WindowHost.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {
// The skin's blues: the frame, the button's face (pressed while the list is down), the chosen item.
constexpr COLORREF kFrame = RGB(1, 108, 204), kFace = RGB(224, 245, 247), kPressedFace = RGB(180, 219, 236),
                   kChosen = RGB(1, 108, 204), kChosenText = RGB(255, 255, 255);
// Shared by the box's arrow button and the list's scroll bar.
constexpr int kButtonWidth = 17;
constexpr int kMaxVisible = 30;  // items the dropped list shows at most

struct ComboItem {
    std::string text;  // GBK
    uintptr_t data = 0;
};

class CComboWindow;

// The dropped list: a popup of the items under (or over) the box.
class CComboList : public QWidget {
public:
    explicit CComboList(CComboWindow* owner);
    // The place is in screen coordinates, and its height must be the visible rows plus two pixels
    // of frame.
    void Open(const QRect& place, int visible, int hot);
    void Close();
    int Hot() const { return m_hot; }
    // Index of the item at the popup's point, -1 when none.
    int ItemAt(QPoint point) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent*) override;

private:
    // Keeps the first shown item within the range that fills the rows.
    void ScrollTo(int top);
    void ShowHot(int hot);

    // Not owned: the combo window owns this list and destroys it in WM_DESTROY.
    CComboWindow* m_owner;
    QScrollBar* m_bar;
    // The lit item, as an index into all items and not a row. The mouse moves it without touching
    // the combo's selection.
    int m_hot = -1;
    // Index of the item in the first row; row r shows item m_top + r.
    int m_top = 0;
    int m_visible = 1;
    // Tells hideEvent that Close did the hiding, not Qt.
    bool m_closing = false;
};

// The window procedure of every combo box: owns its items; ends with its window.
class CComboWindow : public CSystemWindow {
public:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int Count() const { return static_cast<int>(m_items.size()); }
    const ComboItem& Item(int index) const { return m_items[static_cast<size_t>(index)]; }
    int ItemHeight() const;
    CFont* Font() const;
    // The parent's colours for the field and the list: text colour, background.
    std::pair<COLORREF, COLORREF> Colours(CDC* dc);
    // From the dropped list.
    void ListChose(int index, bool byMouse);
    void ListMoved(int index);
    void ListCancelled();

private:
    // The two low style bits hold the kind of box as a number, so they are compared together.
    bool IsDropDown() const { return (GetStyle() & 0x3) == CBS_DROPDOWN; }
    int FieldHeight() const;
    CRect ButtonRect() const;
    void Notify(UINT code);
    void OpenList();
    // Closes the dropped list: CBN_SELENDOK or CBN_SELENDCANCEL, then CBN_CLOSEUP.
    void CloseList(bool ok);
    void Select(int index);  // the selection and the field's text, no notification
    void StepSelection(int to);  // on the closed box: CBN_SELENDOK, CBN_SELCHANGE
    void ShowSelectedText();
    void Paint();
    void OnKeyDown(UINT key);
    void FocusIn();
    void FocusOut(HWND to);
    int Insert(int index, const char* text);

    // Items are known by position, so inserting and deleting must also shift m_current.
    std::vector<ComboItem> m_items;
    // -1 when nothing is selected.
    int m_current = -1;
    int m_height = 0;  // the height the window was given: field and dropped list
    bool m_dropped = false;
    // One flag for the box and its edit box together, so the parent hears of the focus coming and
    // going once for the pair.
    bool m_focused = false;
    CEdit* m_edit = nullptr;  // CBS_DROPDOWN's; goes with its window
    // Made the first time the list drops and reused until the window goes.
    std::unique_ptr<CComboList> m_list;
};

// CBS_DROPDOWN's edit box: hands the box's keys to the combo box.
class CComboEdit : public CEdit {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // These keys step the selection or work the list, so they go to the combo box in place of
        // the edit box. Other keys edit the text.
        if (message == WM_KEYDOWN && (wParam == VK_F4 || wParam == VK_UP || wParam == VK_DOWN))
            if (CWnd* combo = GetParent())
                return combo->SendMessage(message, wParam, lParam);
        return CEdit::WindowProc(message, wParam, lParam);
    }

protected:
    // The edit box frees itself once its window is gone. That is why the combo box drops its
    // pointer in WM_DESTROY without deleting it.
    void PostNcDestroy() override { delete this; }
};

CComboList::CComboList(CComboWindow* owner)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), m_owner(owner), m_bar(new QScrollBar(Qt::Vertical, this))
{
    // Without tracking, moves arrive only while a button is held, and the item under a free mouse
    // would not light up.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // The click that closes the list is not passed on: a click on the box's button only closes it.
    setAttribute(Qt::WA_NoMouseReplay);
    m_bar->hide();
    // Dragging the bar changes the first row through this handler. The list is the connection's
    // context and the bar's parent, so neither outlives the other in use.
    QObject::connect(m_bar, &QScrollBar::valueChanged, this, [this](int value) {
        m_top = value;
        update();
    });
}

void CComboList::Open(const QRect& place, int visible, int hot)
{
    m_visible = visible;
    m_hot = hot;
    const int count = m_owner->Count();
    const bool scroll = count > visible;
    m_bar->setVisible(scroll);
    if (scroll) {
        // One pixel in from the top, right and bottom keeps the list's frame visible around the
        // bar.
        m_bar->setGeometry(place.width() - 1 - kButtonWidth, 1, kButtonWidth, place.height() - 2);
        // The value is the first shown item: 12 items with 8 visible give 0 to 4.
        m_bar->setRange(0, count - visible);
        m_bar->setPageStep(visible);
    }
    setGeometry(place);
    // Makes the selected item the last row when it would lie below the first page: item 9 with 8
    // rows starts the list at 2, showing 2 to 9.
    ScrollTo(hot >= visible ? hot - visible + 1 : 0);
    show();
    raise();
}

void CComboList::Close()
{
    // The flag must surround hide, which calls hideEvent before it returns; otherwise closing
    // after a choice would be taken as a cancel.
    m_closing = true;
    hide();
    m_closing = false;
}

int CComboList::ItemAt(QPoint point) const
{
    const int inner = width() - 1 - (m_bar->isVisible() ? kButtonWidth : 0);
    if (point.x() < 1 || point.x() >= inner || point.y() < 1)
        return -1;
    // The first pixel is frame. With items 14 high, y = 14 is still row 0 and y = 15 is row 1.
    const int row = (point.y() - 1) / m_owner->ItemHeight();
    const int index = m_top + row;
    // The bottom frame line works out as one row too many and is rejected here, as are rows past
    // the last item.
    return row < m_visible && index < m_owner->Count() ? index : -1;
}

void CComboList::ScrollTo(int top)
{
    // The inner maximum keeps the upper bound from going negative when there are fewer items than
    // rows, since clamp needs ordered bounds.
    m_top = std::clamp(top, 0, std::max(0, m_owner->Count() - m_visible));
    if (m_bar->isVisible())
        m_bar->setValue(m_top);
    update();
}

// Scrolls just far enough to bring the item into view: with 8 rows from 0, item 8 moves the top to
// 1.
void CComboList::ShowHot(int hot)
{
    m_hot = hot;
    if (hot >= 0 && hot < m_top)
        ScrollTo(hot);
    else if (hot >= m_top + m_visible)
        ScrollTo(hot - m_visible + 1);
    update();
}

// Draws with the layer's own DC into a bitmap and hands the finished image to Qt, so the list uses
// the same text and colour calls as the box.
void CComboList::paintEvent(QPaintEvent*)
{
    QImage canvas(size(), QImage::Format_RGB32);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.Attach(CreateBitmapFromImage(canvas, 32));
    CBitmap* old = dc.SelectObject(&bitmap);
    // The parent is asked at each paint, so a change in its answer shows at the next repaint.
    const auto [text, back] = m_owner->Colours(&dc);
    const CRect whole(0, 0, width(), height());
    dc.FillSolidRect(&whole, back);
    CBrush frame(kFrame);
    dc.FrameRect(&whole, &frame);
    CFont* oldFont = dc.SelectObject(m_owner->Font());
    dc.SetBkMode(TRANSPARENT);
    const int height = m_owner->ItemHeight();
    const int right = width() - 1 - (m_bar->isVisible() ? kButtonWidth : 0);
    for (int row = 0; row < m_visible && m_top + row < m_owner->Count(); ++row) {
        const int index = m_top + row;
        CRect item(1, 1 + row * height, right, 1 + (row + 1) * height);
        if (index == m_hot)
            dc.FillSolidRect(&item, kChosen);
        dc.SetTextColor(index == m_hot ? kChosenText : text);
        CRect label = item;
        label.left += 3;
        dc.DrawText(m_owner->Item(index).text, &label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    dc.SelectObject(oldFont);
    // Copied while the bitmap is still selected in the DC; after the old one goes back, the DC no
    // longer holds this picture.
    const QImage shown = dc.GetImage()->copy();
    dc.SelectObject(old);
    QPainter painter(this);
    painter.drawImage(0, 0, shown);
}

void CComboList::mouseMoveEvent(QMouseEvent* event)
{
    const int index = ItemAt(event->position().toPoint());
    // Over the frame or the bar the last lit item stays lit.
    if (index >= 0 && index != m_hot) {
        m_hot = index;
        update();
    }
}

void CComboList::mouseReleaseEvent(QMouseEvent* event)
{
    // A release elsewhere (the one of the click that dropped the list) keeps it down.
    const int index = ItemAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index >= 0)
        m_owner->ListChose(index, true);
}

void CComboList::wheelEvent(QWheelEvent* event)
{
    // A wheel notch reports 120 and moves three rows; turning up is positive and so lowers the
    // top.
    ScrollTo(m_top - event->angleDelta().y() / 120 * 3);
}

void CComboList::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool alt = (event->modifiers() & Qt::AltModifier) != 0;
    // Enter, F4 and Alt with an arrow take the item; Escape leaves the list as it was.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F4 ||
        (alt && (key == Qt::Key_Up || key == Qt::Key_Down))) {
        m_owner->ListChose(m_hot, false);
        return;
    }
    if (key == Qt::Key_Escape) {
        m_owner->ListCancelled();
        return;
    }
    const int count = m_owner->Count();
    int to = m_hot;
    switch (key) {
    case Qt::Key_Up:
        to = std::max(0, m_hot - 1);
        break;
    case Qt::Key_Down:
        to = std::min(count - 1, m_hot + 1);
        break;
    case Qt::Key_PageUp:
        // A page moves one item less than the rows shown, so with 8 rows it goes 7 and one item
        // stays in sight.
        to = std::max(0, m_hot - (m_visible - 1));
        break;
    case Qt::Key_PageDown:
        to = std::min(count - 1, m_hot + m_visible - 1);
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = count - 1;
        break;
    default:
        return;
    }
    // Moving in the dropped list changes the selection at each step.
    if (to >= 0 && to != m_hot) {
        // The list updates itself first, because ListMoved runs the parent's handler, which may
        // destroy the combo box and this list with it. Nothing here is touched afterwards.
        ShowHot(to);
        m_owner->ListMoved(to);
    }
}

void CComboList::hideEvent(QHideEvent*)
{
    // Closed by Qt: a click outside the popup.
    if (!m_closing)
        m_owner->ListCancelled();
}

// The font's line height and two pixels, so 12 gives rows of 14. Rows, hit testing and the dropped
// height all rest on this value.
int CComboWindow::ItemHeight() const
{
    CFont* font = Font();
    return QFontMetrics(static_cast<HFONT>(*font)->font).height() + 2;
}

// Two pixels above and two below the item, matching the field that Paint insets by 2: a row of 14
// gives a field of 18.
int CComboWindow::FieldHeight() const
{
    return ItemHeight() + 4;
}

// Falls back to the stock font, so callers can use the result without a null test.
CFont* CComboWindow::Font() const
{
    CFont* font = CWnd::GetFont();
    return font ? font : CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
}

// Sits inside the frame: in a client area 100 wide it spans 82 to 99.
CRect CComboWindow::ButtonRect() const
{
    CRect client;
    GetClientRect(&client);
    return CRect(client.right - 1 - kButtonWidth, client.top + 1, client.right - 1, client.bottom - 1);
}

std::pair<COLORREF, COLORREF> CComboWindow::Colours(CDC* dc)
{
    // The default goes in before the parent is asked and is read back below, so a colour set by
    // the parent's handler wins.
    dc->SetTextColor(IsWindowEnabled() ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT));
    HBRUSH brush = AskControlBrush(this, dc, WM_CTLCOLORLISTBOX);
    // A null or hollow brush gives no colour to fill with, so the window colour is used, or the
    // button face when disabled.
    const COLORREF back = brush && !brush->hollow ? brush->color
        : IsWindowEnabled()                       ? GetSysColor(COLOR_WINDOW)
                                                  : GetSysColor(COLOR_BTNFACE);
    return {dc->GetTextColor(), back};
}

// The parent's handler runs before this returns and may destroy the combo box. Callers that go on
// afterwards keep the handle and compare it.
void CComboWindow::Notify(UINT code)
{
    if (CWnd* parent = m_hWnd ? GetParent() : nullptr)
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), static_cast<int>(code)),
                            reinterpret_cast<LPARAM>(m_hWnd));
}

// An index out of range means no selection, which also empties the edit box.
void CComboWindow::Select(int index)
{
    m_current = index >= 0 && index < Count() ? index : -1;
    ShowSelectedText();
    Invalidate(FALSE);
}

void CComboWindow::ShowSelectedText()
{
    if (m_edit && m_edit->m_hWnd)
        m_edit->SetWindowText(m_current >= 0 ? Item(m_current).text.c_str() : "");
}

void CComboWindow::OpenList()
{
    if (m_dropped || !IsWindowEnabled())
        return;
    const HWND self = m_hWnd;
    // Sent before anything is measured, so items the parent adds in its handler are counted below.
    Notify(CBN_DROPDOWN);
    if (m_hWnd != self)
        return;
    CRect box;
    GetWindowRect(&box);
    const int item = ItemHeight();
    // The list gets what the field leaves of the given height, and at least one row. Given 200
    // with a field of 18, 182 pixels hold 13 rows of 14.
    const int room = std::max(item, m_height - box.Height());
    // Five items in that room give 5 rows and a list 5 * 14 + 2 = 72 high. An empty list still
    // shows one blank row.
    const int visible = std::clamp(std::min(room / item, Count()), 1, kMaxVisible);
    const int listHeight = visible * item + 2;
    const CRect area = GetWorkAreaAt(POINT{box.left, box.bottom});
    int top = box.bottom;
    // Goes above only if the whole list fits there; otherwise it stays below, even when it is cut
    // off.
    if (top + listHeight > area.bottom && box.top - listHeight >= area.top)
        top = box.top - listHeight;  // no room below: above the box
    // Shifts a box that hangs over the side back into the work area. The maximum keeps the bounds
    // in order when the box is wider than that area.
    const int left = std::clamp(static_cast<int>(box.left), static_cast<int>(area.left),
                                std::max(static_cast<int>(area.left), static_cast<int>(area.right) - box.Width()));
    if (!m_list)
        m_list = std::make_unique<CComboList>(this);
    m_dropped = true;
    m_list->Open(QRect(left, top, box.Width(), listHeight), visible, m_current);
    Invalidate(FALSE);
}

void CComboWindow::CloseList(bool ok)
{
    if (!m_dropped)
        return;
    const HWND self = m_hWnd;
    Notify(ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (m_hWnd != self)
        return;
    // Cleared before the list hides, so a cancel arriving from the hiding would end at the first
    // test above.
    m_dropped = false;
    if (m_list)
        m_list->Close();
    Invalidate(FALSE);
    // Last, as nothing may rely on this window after the parent's handler has run.
    Notify(CBN_CLOSEUP);
}

void CComboWindow::ListChose(int index, bool byMouse)
{
    const HWND self = m_hWnd;
    // By keyboard, each step already went through ListMoved and was announced, so all that is left
    // is closing with CBN_SELENDOK.
    if (!byMouse) {
        CloseList(true);
        return;
    }
    // As the system: the choice is made, the list closes, and then the selection is announced.
    if (index >= 0)
        m_current = index;
    // The new index is in place before the first notification, so a handler that asks CB_GETCURSEL
    // gets the chosen item.
    CloseList(true);
    if (m_hWnd != self || index < 0)
        return;
    Notify(CBN_SELCHANGE);
    // The edit box gets the item's text after CBN_SELCHANGE, so during that handler it still shows
    // the old text.
    if (m_hWnd == self)
        Select(index);
}

// The order is that of a mouse choice, without closing: index, announcement, then text.
void CComboWindow::ListMoved(int index)
{
    const HWND self = m_hWnd;
    m_current = index;
    Notify(CBN_SELCHANGE);
    if (m_hWnd == self)
        Select(index);
}

void CComboWindow::ListCancelled()
{
    CloseList(false);
}

void CComboWindow::StepSelection(int to)
{
    to = std::clamp(to, 0, Count() - 1);
    // At either end the clamp gives back the current item, so Up on item 0 changes nothing and
    // sends nothing.
    if (Count() == 0 || to == m_current)
        return;
    const HWND self = m_hWnd;
    m_current = to;
    Notify(CBN_SELENDOK);
    if (m_hWnd != self)
        return;
    Notify(CBN_SELCHANGE);
    if (m_hWnd == self)
        Select(to);
}

void CComboWindow::OnKeyDown(UINT key)
{
    // GetKeyState sets the top bit for a key that is down, which makes the result negative.
    const bool alt = GetKeyState(VK_MENU) < 0;
    // These keys toggle the list, so the plain arrows below must come after this test.
    if (key == VK_F4 || (alt && (key == VK_DOWN || key == VK_UP))) {
        if (m_dropped)
            CloseList(true);
        else
            OpenList();
        return;
    }
    switch (key) {
    case VK_UP:
        StepSelection(m_current < 0 ? 0 : m_current - 1);
        break;
    case VK_DOWN:
        // With nothing selected, -1 + 1 selects the first item.
        StepSelection(m_current + 1);
        break;
    case VK_HOME:
        // With an edit box, Home and End do not touch the selection.
        if (!IsDropDown())
            StepSelection(0);
        break;
    case VK_END:
        if (!IsDropDown())
            StepSelection(Count() - 1);
        break;
    default:
        break;
    }
}

void CComboWindow::FocusIn()
{
    Invalidate(FALSE);
    // Focus can be reported twice, by WM_SETFOCUS and by the edit box's EN_SETFOCUS; the second
    // report stops here.
    if (m_focused)
        return;
    m_focused = true;
    Notify(CBN_SETFOCUS);
}

void CComboWindow::FocusOut(HWND to)
{
    Invalidate(FALSE);
    // Focus moving between the box and its own edit box does not count as leaving.
    if (!m_focused || to == m_hWnd || (m_edit && to == m_edit->m_hWnd))
        return;
    m_focused = false;
    const HWND self = m_hWnd;
    // The list closes first, so its notifications reach the parent before CBN_KILLFOCUS.
    CloseList(false);
    if (m_hWnd == self)
        Notify(CBN_KILLFOCUS);
}

int CComboWindow::Insert(int index, const char* text)
{
    // An index equal to the count is allowed and appends.
    if (index > Count())
        return static_cast<int>(CB_ERR);
    ComboItem item{text ? text : "", 0};
    if (index < 0 && (GetStyle() & CBS_SORT)) {
        index = 0;
        // Compares bytes of the GBK text, not language order. The equal sign puts a new item after
        // those with the same text.
        while (index < Count() && std::strcmp(Item(index).text.c_str(), item.text.c_str()) <= 0)
            ++index;
    } else if (index < 0) {
        index = Count();
    }
    m_items.insert(m_items.begin() + index, std::move(item));
    // Keeps the same item selected: with item 2 selected, an insertion at 1 makes it 3.
    if (m_current >= index)
        ++m_current;
    // An open list is repainted but keeps its size until it is opened again.
    if (m_dropped && m_list)
        m_list->update();
    return index;
}

void CComboWindow::Paint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const auto [text, back] = Colours(&dc);
    // Asking the parent for colours may have destroyed the window.
    if (!m_hWnd)
        return;
    dc.FillSolidRect(&client, back);
    CBrush frame(kFrame);
    dc.FrameRect(&client, &frame);
    // The button with its arrow, pressed while the list is down.
    const CRect button = ButtonRect();
    dc.FillSolidRect(&button, m_dropped ? kPressedFace : kFace);
    const COLORREF arrow = IsWindowEnabled() ? kFrame : GetSysColor(COLOR_GRAYTEXT);
    const int cx = button.left + button.Width() / 2, cy = button.top + button.Height() / 2 - 1;
    // Four rows of 7, 5, 3 and 1 pixels, each starting one further right, make the downward arrow.
    for (int row = 0; row < 4; ++row)
        dc.FillSolidRect(cx - 3 + row, cy + row, 7 - 2 * row, 1, arrow);
    if (IsDropDown())
        return;  // the edit box shows the text
    CRect field(client.left + 2, client.top + 2, button.left - 1, client.bottom - 2);
    // The closed field is lit only while it has the focus itself; once the list is down, the lit
    // item there takes over.
    const bool chosen = m_focused && GetFocus() == this && !m_dropped && IsWindowEnabled();
    if (chosen)
        dc.FillSolidRect(&field, kChosen);
    if (m_current >= 0) {
        CFont* old = dc.SelectObject(Font());
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(chosen ? kChosenText : text);
        CRect label = field;
        label.left += 2;
        dc.DrawText(Item(m_current).text, &label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        dc.SelectObject(old);
    }
    if (chosen)
        dc.DrawFocusRect(&field);
}

// Holds the whole behaviour, since the CComboBox methods only send messages here. Where an edit
// box exists, text messages go to it; otherwise they work on the selected item.
LRESULT CComboWindow::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // Read from the creation data, because the window itself shrinks to the field's height.
        m_height = reinterpret_cast<const CREATESTRUCT*>(lParam)->cy;
        if (IsDropDown()) {
            m_edit = new CComboEdit;
            const CRect button = ButtonRect();
            if (!m_edit->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(2, 2, button.left - 1, FieldHeight() - 2),
                                this, kComboEditId)) {
                // Without the edit window the null pointer makes the text messages fall back to
                // the selected item.
                delete m_edit;
                m_edit = nullptr;
            }
        }
        return 0;
    case WM_WINDOWPOSCHANGING: {
        // The given height counts the dropped list; the window itself is the field.
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        // A request for 200 is remembered as 200 while the window gets the field's height, for
        // instance 18. Moves that keep the size leave both alone.
        if (pos && !(pos->flags & SWP_NOSIZE)) {
            m_height = pos->cy;
            pos->cy = FieldHeight();
        }
        return 0;
    }
    case WM_SIZE:
        // The width is button.left - 3 from x = 2, so the right edge lands at button.left - 1, as
        // at creation.
        if (m_edit && m_edit->m_hWnd)
            m_edit->MoveWindow(2, 2, ButtonRect().left - 3, HIWORD(static_cast<uintptr_t>(lParam)) - 4);
        return 0;
    case WM_SETFONT:
        // The base class stores the font first, since the heights computed below depend on it.
        CWnd::DefWindowProc(message, wParam, lParam);
        if (m_edit && m_edit->m_hWnd)
            m_edit->SendMessage(WM_SETFONT, wParam, lParam);
        if (!m_dropped) {
            CRect place;
            GetWindowRect(&place);
            if (CWnd* parent = GetParent())
                parent->ScreenToClient(&place);
            // Asks for the remembered full height again, and WM_WINDOWPOSCHANGING turns it into
            // the field height of the new font. Passing the window's present height would lose the
            // room for the list.
            MoveWindow(place.left, place.top, place.Width(), m_height, FALSE);
        }
        return 0;
    case WM_PAINT:
        Paint();
        return 0;
    // Paint fills the whole client area, so erasing first would only flicker.
    case WM_ERASEBKGND:
        return TRUE;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus();
        const CPoint at(lParam);
        if (m_dropped)
            CloseList(false);
        else if (!IsDropDown() || ButtonRect().PtInRect(at))
            OpenList();
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam));
        return 0;
    case WM_SETFOCUS:
        if (m_edit && m_edit->m_hWnd) {
            // The edit box takes the focus on behalf of the box, with all its text selected.
            m_edit->SetFocus();
            m_edit->SetSel(0, -1);
        }
        FocusIn();
        return 0;
    case WM_KILLFOCUS:
        // For WM_KILLFOCUS, wParam is the window that receives the focus, which FocusOut compares
        // with the edit box.
        FocusOut(reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_ENABLE:
        if (!wParam)
            CloseList(false);
        if (m_edit && m_edit->m_hWnd)
            m_edit->EnableWindow(static_cast<BOOL>(wParam));
        Invalidate(FALSE);
        return 0;
    case WM_COMMAND:
        // The edit box reports to its parent, this window; its codes are passed on as the combo
        // box's own.
        if (m_edit && reinterpret_cast<HWND>(lParam) == m_edit->m_hWnd) {
            switch (HIWORD(wParam)) {
            case EN_UPDATE:
                Notify(CBN_EDITUPDATE);
                break;
            case EN_CHANGE:
                Notify(CBN_EDITCHANGE);
                break;
            case EN_SETFOCUS:
                FocusIn();
                break;
            case EN_KILLFOCUS:
                // EN_KILLFOCUS does not name the receiver, so the current focus is asked for.
                FocusOut(GetFocusHwnd());
                break;
            default:
                break;
            }
        }
        return 0;
    case WM_SETTEXT:
        if (m_edit && m_edit->m_hWnd) {
            m_edit->SetWindowText(reinterpret_cast<const char*>(lParam));
            return TRUE;
        }
        // Without an edit box, setting the text selects the first item that matches exactly. No
        // match returns CB_ERR and keeps the selection.
        for (int i = 0; i < Count(); ++i)
            if (lParam && Item(i).text == reinterpret_cast<const char*>(lParam)) {
                Select(i);
                return TRUE;
            }
        return CB_ERR;
    case WM_GETTEXTLENGTH:
        if (m_edit && m_edit->m_hWnd)
            return m_edit->GetWindowTextLength();
        return m_current >= 0 ? static_cast<LRESULT>(Item(m_current).text.size()) : 0;
    case WM_GETTEXT: {
        if (m_edit && m_edit->m_hWnd)
            return m_edit->SendMessage(message, wParam, lParam);
        if (wParam == 0 || !lParam)
            return 0;
        const std::string text = m_current >= 0 ? Item(m_current).text : std::string();
        // The size in wParam counts the NUL: 5 for "abcdef" copies 4 bytes and ends them.
        const size_t n = std::min<size_t>(text.size(), wParam - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case CB_ADDSTRING:
        return Insert(-1, reinterpret_cast<const char*>(lParam));
    case CB_INSERTSTRING: {
        const int index = static_cast<int>(static_cast<intptr_t>(wParam));
        // A negative index becomes the count, because Insert would take it as a request to sort.
        return Insert(index < 0 ? Count() : index, reinterpret_cast<const char*>(lParam));
    }
    case CB_DELETESTRING: {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= Count())
            return CB_ERR;
        m_items.erase(m_items.begin() + index);
        // Deleting the selected item clears the selection; deleting an earlier one shifts it, so
        // with 4 selected, deleting 2 leaves 3.
        if (m_current == index)
            Select(-1);
        else if (m_current > index)
            --m_current;
        Invalidate(FALSE);
        return Count();
    }
    case CB_RESETCONTENT:
        m_items.clear();
        Select(-1);
        return CB_OKAY;
    case CB_GETCOUNT:
        return Count();
    case CB_GETCURSEL:
        return m_current;
    case CB_SETCURSEL: {
        const int index = static_cast<int>(static_cast<intptr_t>(wParam));
        // Passing -1 clears the selection and returns CB_ERR all the same. No notification is
        // sent.
        Select(index);
        return index >= 0 && index < Count() ? index : CB_ERR;
    }
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN: {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= Count())
            return CB_ERR;
        const std::string& text = Item(index).text;
        // Copies the NUL as well, so the buffer needs the length from CB_GETLBTEXTLEN and one byte
        // more. The returned length leaves it out.
        if (message == CB_GETLBTEXT && lParam)
            std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
        return static_cast<LRESULT>(text.size());
    }
    case CB_SETITEMDATA:
    case CB_GETITEMDATA: {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= Count())
            return CB_ERR;
        if (message == CB_GETITEMDATA)
            return static_cast<LRESULT>(Item(index).data);
        m_items[static_cast<size_t>(index)].data = static_cast<uintptr_t>(lParam);
        return TRUE;
    }
    case CB_LIMITTEXT:
        if (!m_edit || !m_edit->m_hWnd)
            return CB_ERR;
        m_edit->LimitText(static_cast<UINT>(wParam));
        return TRUE;
    case CB_GETEDITSEL:
        return m_edit && m_edit->m_hWnd ? m_edit->SendMessage(EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
        if (!m_edit || !m_edit->m_hWnd)
            return CB_ERR;
        // The start is in the low word and the end in the high word. Reading them as signed turns
        // 0xFFFF into -1, the edit box's mark for the end of the text.
        m_edit->SendMessage(EM_SETSEL,
                            static_cast<WPARAM>(static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)))),
                            static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lParam))));
        return TRUE;
    case CB_SHOWDROPDOWN:
        if (wParam)
            OpenList();
        else
            CloseList(false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return m_dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT:
        if (auto* rect = reinterpret_cast<RECT*>(lParam)) {
            GetWindowRect(rect);
            // Reports the height the window was given, not that of the rows the list shows now.
            rect->bottom = rect->top + m_height;
        }
        return TRUE;
    case CB_GETITEMHEIGHT:
        // An index of -1 asks for the field, others for the list's items.
        return static_cast<int>(static_cast<intptr_t>(wParam)) == -1 ? FieldHeight() : ItemHeight();
    case WM_DESTROY:
        // Cleared first, so nothing sent while the list goes down reaches CloseList's
        // notifications.
        m_dropped = false;
        if (m_list)
            m_list->Close();
        m_list.reset();
        m_edit = nullptr;  // its window goes with this one
        return 0;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
}  // namespace

HWND CreateComboBoxWindow(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The scroll-bar styles are the dropped list's, which scrolls when its items need it: the
    // field itself has no bar.
    HWND combo = CreateOwnWindow<CComboWindow>(
        exStyle, "ComboBox", "", (style | WS_CHILD) & ~(WS_VISIBLE | WS_VSCROLL | WS_HSCROLL), rect, parent, id);
    // Shown only once creation is complete, with the edit box in place.
    if (combo && (style & WS_VISIBLE))
        CWnd::FromHandlePermanent(combo)->ShowWindow(SW_SHOW);
    return combo;
}

// Makes the window with its own procedure object and then attaches this one to it, so the items
// and the selection live in the window and not here.
BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return SubclassWindow(CreateComboBoxWindow(0, style, rect, parent, id));
}

int CComboBox::GetCount() const
{
    return static_cast<int>(SendMessage(CB_GETCOUNT));
}

int CComboBox::GetCurSel() const
{
    return static_cast<int>(SendMessage(CB_GETCURSEL));
}

int CComboBox::SetCurSel(int index)
{
    return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index)));
}

// Returns where the item ended up, which in a sorted box need not be the end.
int CComboBox::AddString(const char* text)
{
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}

int CComboBox::InsertString(int index, const char* text)
{
    return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}

int CComboBox::DeleteString(UINT index)
{
    return static_cast<int>(SendMessage(CB_DELETESTRING, index));
}

void CComboBox::ResetContent()
{
    SendMessage(CB_RESETCONTENT);
}

int CComboBox::GetLBText(int index, char* buffer) const
{
    return static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
}

void CComboBox::GetLBText(int index, std::string& text) const
{
    const int length = GetLBTextLen(index);
    text.clear();
    // A bad index leaves the text empty.
    if (length < 0)
        return;
    // One byte more than the length takes the NUL that the message writes; the resize below drops
    // it again.
    text.assign(static_cast<size_t>(length) + 1, '\0');
    GetLBText(index, text.data());
    text.resize(static_cast<size_t>(length));
}

int CComboBox::GetLBTextLen(int index) const
{
    return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index)));
}

int CComboBox::SetItemData(int index, uintptr_t data)
{
    return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}

uintptr_t CComboBox::GetItemData(int index) const
{
    return static_cast<uintptr_t>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index)));
}

BOOL CComboBox::LimitText(int bytes)
{
    return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(bytes)));
}

void CComboBox::ShowDropDown(BOOL show)
{
    SendMessage(CB_SHOWDROPDOWN, static_cast<WPARAM>(show));
}

BOOL CComboBox::GetDroppedState() const
{
    return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE));
}

// The rectangle is in screen coordinates.
void CComboBox::GetDroppedControlRect(RECT* rect) const
{
    SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(rect));
}
