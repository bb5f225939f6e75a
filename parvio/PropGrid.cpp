// The props grid of the table window: cells holding props that the player drags and swaps.
#include "PropGrid.h"

#include <algorithm>
#include <cstdlib>

#include "GameHelpers.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/DC.h"

namespace {

// Keeps cells, prop types and items in maps by id and lets the mouse move items between cells.
// SetItems or SetLayout has to fill cells and types before AddItem can place a prop. A cell's
// occupant and an item's cell name each other, and PutInto writes both sides. A press picks an
// item up, pointer moves shift its rectangle, and the release drops it, swaps it or sends it back.
// Painting reads only the items' rectangles, while hovering sends tip messages to the parent.
constexpr COLORREF kPropGridKey = RGB(255, 0, 255);

// Right and bottom are outside, so cells that touch do not both claim the shared edge: with cells
// 0-40 and 40-80, x = 40 belongs to the second.
bool Contains(int32_t left, int32_t top, int32_t right, int32_t bottom, int x, int y)
{
    return left <= x && x < right && top <= y && y < bottom;
}

CRect RectOf(const PropItem& item)
{
    return CRect(item.left, item.top, item.right, item.bottom);
}

}  // namespace

CPropGrid::CPropGrid() = default;

CPropGrid::~CPropGrid()
{
    m_cells.clear();
    m_types.clear();
    m_items.clear();
}

BOOL CPropGrid::Create(CWnd* parent, UINT id, HBITMAP background)
{
    if (background)
        m_background.Attach(background);
    const CSize size = GetBitmapSize(background);
    return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, size.cx, size.cy), parent, id);
}

// Merges into the maps without clearing them: ids not named in the call keep their earlier cells
// and types.
void CPropGrid::SetLayout(const std::vector<PropSlot>& cells, const std::vector<PropType>& types)
{
    for (const PropSlot& cell : cells)
        m_cells[cell.id] = cell;
    for (const PropType& type : types)
        m_types[type.id] = type;
}

void CPropGrid::SetItems(const std::vector<PropCell>& cells, const std::vector<PropEntry>& entries)
{
    std::vector<PropSlot> made;
    for (const PropCell& cell : cells) {
        PropSlot slot;
        // The id is the position in the list, so FreeCell offers the cells in list order.
        slot.id = static_cast<int32_t>(made.size());
        slot.left = cell.rect.left;
        slot.top = cell.rect.top;
        slot.right = cell.rect.right;
        slot.bottom = cell.rect.bottom;
        slot.occupant = cell.occupant;
        made.push_back(slot);
    }
    std::vector<PropType> types;
    for (const PropEntry& entry : entries) {
        PropType type;
        type.id = entry.id;
        type.picture = entry.image;
        std::copy(std::begin(entry.states), std::end(entry.states), type.unused);
        type.tip = entry.text;
        types.push_back(type);
        if (entry.image) {
            // This CBitmap owns the handle for the grid's life; the type holds a plain copy of it
            // for drawing.
            m_pictures.push_back(std::make_unique<CBitmap>());
            m_pictures.back()->Attach(entry.image);
        }
    }
    SetLayout(made, types);
}

int CPropGrid::AddItem(int type)
{
    PropItem item;
    // Ids count up from 0 with the size of the map; the grid removes no item while it lives, so
    // numbers are not reused.
    item.id = static_cast<int32_t>(m_items.size());
    item.type = type;
    // Without a free cell the item keeps cell -1 and an empty rectangle, which ItemAt cannot hit.
    if (PropSlot* cell = FreeCell())
        PutInto(item, *cell);
    m_items[item.id] = item;
    InvalidateItem(item);
    return item.id;
}

// The size reaches from (0, 0) to the farthest right and bottom edges: the boxes "10,20,100,30"
// and "0,60,80,20" give 110 x 80. Lines with fewer than three fields, or a box without exactly
// four numbers, add nothing.
CSize CPropGrid::TipSize(const std::string& tip)
{
    CSize size(0, 0);
    std::vector<std::string> lines;
    SplitByChar(tip, '$', &lines);
    for (const std::string& line : lines) {
        std::vector<std::string> fields;
        if (SplitByChar(line, '#', &fields) < 3)
            continue;
        std::vector<std::string> box;
        if (SplitByChar(fields[1], ',', &box) != 4)
            continue;
        const int x = std::atoi(box[0].c_str());
        const int y = std::atoi(box[1].c_str());
        const int w = std::atoi(box[2].c_str());
        const int h = std::atoi(box[3].c_str());
        size.cx = std::max<int>(size.cx, x + w);
        size.cy = std::max<int>(size.cy, y + h);
    }
    return size;
}

LRESULT CPropGrid::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        Paint(reinterpret_cast<CDC*>(wParam));
        return TRUE;
    case WM_MOUSEMOVE:
        // While a prop is carried the hover code does not run, so no tip appears during a drag.
        if (m_dragged >= 0)
            OnDragMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        else
            OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    case WM_LBUTTONDOWN:
        OnButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    case WM_LBUTTONUP:
        if (m_dragged >= 0)
            OnButtonUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CPropGrid::PreTranslateMessage(MSG* msg)
{
    // Escape and Enter go no further than here: they give the focus back to the parent, and TRUE
    // stops the message from being dispatched.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) {
        if (CWnd* parent = GetParent())
            parent->SetFocus();
        return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
}

// Where rectangles overlap, the lowest id wins. The pointer stays valid when items are added, as
// map nodes do not move.
PropItem* CPropGrid::ItemAt(int x, int y)
{
    for (auto& [id, item] : m_items)
        if (Contains(item.left, item.top, item.right, item.bottom, x, y))
            return &item;
    return nullptr;
}

PropSlot* CPropGrid::CellAt(int x, int y)
{
    for (auto& [id, cell] : m_cells)
        if (Contains(cell.left, cell.top, cell.right, cell.bottom, x, y))
            return &cell;
    return nullptr;
}

PropSlot* CPropGrid::FreeCell()
{
    for (auto& [id, cell] : m_cells)
        if (cell.occupant == -1)
            return &cell;
    return nullptr;
}

// Does not free the cell the item was in; a caller that moves an item to another cell has to do
// that first.
void CPropGrid::PutInto(PropItem& item, PropSlot& cell)
{
    item.cell = cell.id;
    item.left = cell.left;
    item.top = cell.top;
    item.right = cell.right;
    item.bottom = cell.bottom;
    cell.occupant = item.id;
}

void CPropGrid::InvalidateItem(const PropItem& item)
{
    if (!m_hWnd)
        return;
    const CRect rect = RectOf(item);
    // The erase flag is needed because the grid paints in WM_ERASEBKGND. Callers that move an item
    // invalidate both before and after, to cover the old and the new place.
    InvalidateRect(&rect, TRUE);
}

void CPropGrid::OnMouseMove(int x, int y)
{
    PropItem* item = ItemAt(x, y);
    if (!item) {
        m_hovered = -1;
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_TABLE_LEAVE_TIP, 0, 0);
        ReleaseCapture();
        return;
    }
    // The tip is sent once when the pointer enters an item, not again for each move over it.
    if (item->id == m_hovered)
        return;
    auto type = m_types.find(item->type);
    if (type == m_types.end())
        return;
    // With the capture the grid also hears of the pointer leaving its window; the branch above
    // then takes the tip down and releases it.
    SetCapture();
    m_hovered = item->id;
    const CSize size = TipSize(type->second.tip);
    CRect panel;
    GetWindowRect(&panel);
    CRect tip;
    // Screen coordinates, 4 pixels left of the item: panel at x 500, item at 100 and a tip 110
    // wide give left 486 and right 596.
    tip.left = panel.left + item->left - size.cx - 4;
    tip.top = panel.top + item->top;
    tip.right = tip.left + size.cx;
    tip.bottom = tip.top + size.cy + 20;
    // SendMessage returns only after the parent has handled the tip, so a pointer to the local
    // rectangle works; it must not be kept after the call.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_TABLE_PROP_TIP, reinterpret_cast<WPARAM>(type->second.tip.c_str()),
                            reinterpret_cast<LPARAM>(&tip));
}

void CPropGrid::OnDragMove(int x, int y)
{
    PropItem& item = m_items[m_dragged];
    const int width = item.right - item.left;
    const int height = item.bottom - item.top;
    CRect client;
    GetClientRect(&client);
    // Subtracting the grab offset keeps the same point of the prop under the pointer. The limits
    // then keep it wholly inside: 40 wide in a client area of 300, a left of 280 becomes 260.
    int left = x - m_dragX;
    int top = y - m_dragY;
    if (left < 0)
        left = 0;
    else if (left + width > client.Width())
        left = client.Width() - width;
    if (top < 0)
        top = 0;
    else if (top + height > client.Height())
        top = client.Height() - height;
    InvalidateItem(item);
    item.left = left;
    item.top = top;
    item.right = left + width;
    item.bottom = top + height;
    InvalidateItem(item);
}

void CPropGrid::OnButtonDown(int x, int y)
{
    if (m_hovered >= 0) {
        m_hovered = -1;
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_TABLE_LEAVE_TIP, 0, 0);
    }
    // After a swap the other prop is already in hand with no button held; this press picks up
    // nothing, and its release drops that prop.
    if (m_dragged >= 0)
        return;
    if (PropItem* item = ItemAt(x, y)) {
        m_dragged = item->id;
        m_dragX = x - item->left;
        m_dragY = y - item->top;
    }
}

void CPropGrid::OnButtonUp(int x, int y)
{
    PropItem& dragged = m_items[m_dragged];
    auto leaveCell = [&] {
        auto previous = m_cells.find(dragged.cell);
        // Frees the cell only if it still names this item, so a cell that another prop has taken
        // is left alone.
        if (previous != m_cells.end() && previous->second.occupant == dragged.id)
            previous->second.occupant = -1;
    };
    auto putInto = [&](PropSlot& cell) {
        InvalidateItem(dragged);
        PutInto(dragged, cell);
        InvalidateItem(dragged);
    };
    PropSlot* cell = CellAt(x, y);
    if (cell && (cell->occupant == -1 || cell->occupant == dragged.id)) {
        leaveCell();
        putInto(*cell);
        m_dragged = -1;
        return;
    }
    if (cell) {
        leaveCell();
        // Has to be looked up before putInto, which overwrites the occupant. Example: A from cell
        // 0 dropped on B in cell 1 frees cell 0 and puts A in cell 1, and B is carried on with
        // cell -1 from the place where A was let go.
        PropItem& other = m_items[cell->occupant];
        other.left = dragged.left;
        other.top = dragged.top;
        other.right = dragged.right;
        other.bottom = dragged.bottom;
        other.cell = -1;
        putInto(*cell);
        m_dragged = other.id;
        InvalidateItem(other);
        return;
    }
    // Dropped outside the cells, a prop returns to the cell it came from. One in hand after a swap
    // has none and takes the lowest free cell.
    auto previous = m_cells.find(dragged.cell);
    if (previous != m_cells.end())
        putInto(previous->second);
    else if (PropSlot* free = FreeCell())
        putInto(*free);
    m_dragged = -1;
}

void CPropGrid::Paint(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    // The picture is put together off screen and copied in one go, so the separate layers do not
    // flicker.
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(dc, client.Width(), client.Height());
    CBitmap* first = memory.SelectObject(&canvas);
    if (m_background.m_hObject)
        DrawBitmap(&memory, 0, 0, static_cast<HBITMAP>(m_background.m_hObject), 0, 0, SRCCOPY);
    for (const auto& [id, item] : m_items)
        if (id != m_dragged)
            PaintItem(&memory, item);
    // Drawn last so that the carried prop lies over the others.
    auto dragged = m_items.find(m_dragged);
    if (dragged != m_items.end())
        PaintItem(&memory, dragged->second);
    dc->BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    // A bitmap still selected into a DC cannot be deleted, so the first one goes back in before
    // the canvas is freed.
    memory.SelectObject(first);
    canvas.DeleteObject();
    memory.DeleteDC();
}

void CPropGrid::PaintItem(CDC* dc, const PropItem& item)
{
    auto type = m_types.find(item.type);
    if (type == m_types.end())
        return;
    // A prop whose picture did not load leaves its cell showing the background.
    const int side = GetBitmapSize(type->second.picture).cx;
    if (side <= 0)
        return;
    CDC source;
    source.CreateCompatibleDC(dc);
    HGDIOBJ old = source.SelectObject(type->second.picture);
    DrawTransparentStretch(dc, item.left, item.top, item.right - item.left, item.bottom - item.top, &source, 0, 0, side,
                           side, kPropGridKey);
    source.SelectObject(old);
    source.DeleteDC();
}
