// The lobby's owner-drawn popup menu: icon column, tick, gradient selection, side bar, accelerators.
#include "MenuXP.h"

#include "platform/win/Pen.h"
#include "platform/win/Screen.h"
#include "platform/win/SysColors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstring>
#include <vector>

namespace {
// Turns menu item data back into a CMenuXPItem, or null if the data is zero or carries another
// signature. The signature is read through the pointer, so non-zero data must point at live
// memory. Measuring, drawing and the menu's destructor all go through this check.
CMenuXPItem* ItemOf(uintptr_t data)
{
    auto* item = reinterpret_cast<CMenuXPItem*>(data);
    return item && item->m_signature == CMenuXPItem::kSignature ? item : nullptr;
}

// A painter on the DC's picture in its logical coordinates.
bool BeginOn(CDC* dc, QPainter& painter)
{
    QImage* image = dc->GetImage();
    if (!image || image->isNull())
        return false;
    painter.begin(image);
    // QPainter knows nothing of the DC's origins, so the same shift is applied by hand: a window
    // origin of x = 10 with a viewport origin of 0 moves the drawing 10 pixels left. The painter
    // stays open on the picture until the caller's object goes out of scope.
    painter.translate(dc->GetViewportOrg().x - dc->GetWindowOrg().x, dc->GetViewportOrg().y - dc->GetWindowOrg().y);
    return true;
}

// Draws the icon's shape (where it is not transparent) in one colour.
void DrawMask(CDC* dc, HICON icon, int x, int y, int cx, int cy, COLORREF colour)
{
    if (!icon)
        return;
    // Fast scaling picks existing pixels instead of blending them, which keeps the shape's edge
    // hard.
    QImage shape = icon->image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb solid = 0xFF000000u | ColorToRgb(colour);
    for (int py = 0; py < shape.height(); ++py) {
        auto* line = reinterpret_cast<QRgb*>(shape.scanLine(py));
        // Alpha of 128 or more becomes the full colour and anything less becomes fully
        // transparent. Both values are valid in a premultiplied format without further scaling.
        for (int px = 0; px < shape.width(); ++px)
            line[px] = qAlpha(line[px]) >= 128 ? solid : 0;
    }
    HICON mask = CreateIconFromImage(shape);
    DrawIconEx(dc, x, y, mask, cx, cy);
    // The temporary icon belongs to this function; the caller's icon is left untouched.
    DestroyIcon(mask);
}

// The system's 3-D edges: a sunken outer edge, a raised inner one, or an etched line on top.
enum class Edge { SunkenOuter, RaisedInner, EtchedTop };
// Sunken and raised edges use the same four lines with the two colours swapped: dark at the top
// left looks pressed in, light at the top left looks raised.
void DrawEdge(CDC* dc, const RECT& r, Edge edge)
{
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
    const int w = r.right - r.left, h = r.bottom - r.top;
    switch (edge) {
    case Edge::SunkenOuter:
    case Edge::RaisedInner: {
        const COLORREF topLeft = edge == Edge::SunkenOuter ? dark : light;
        const COLORREF bottomRight = edge == Edge::SunkenOuter ? light : dark;
        dc->FillSolidRect(r.left, r.top, w, 1, topLeft);
        dc->FillSolidRect(r.left, r.top, 1, h, topLeft);
        // Drawn after the top and left lines, the bottom and right lines take the two corners they
        // share with them.
        dc->FillSolidRect(r.left, r.bottom - 1, w, 1, bottomRight);
        dc->FillSolidRect(r.right - 1, r.top, 1, h, bottomRight);
        break;
    }
    // A dark line with a light one directly below it, so the rectangle needs a height of two
    // pixels.
    case Edge::EtchedTop:
        dc->FillSolidRect(r.left, r.top, w, 1, dark);
        dc->FillSolidRect(r.left, r.top + 1, w, 1, light);
        break;
    }
}
}  // namespace

CMenuXPItem::~CMenuXPItem()
{
    // The item owns its icon, so an icon handed to m_icon must not be shared with another item or
    // destroyed elsewhere.
    DestroyIcon(m_icon);
}

// Takes the system's menu colours and font as the starting look, then creates the popup handle
// that the Append methods need. Both gradient ends start as the highlight colour, so the selection
// is a plain fill until a caller changes one of them.
CMenuXP::CMenuXP()
    : m_backColour(GetSysColor(COLOR_MENU)), m_highlightColour(GetSysColor(COLOR_HIGHLIGHT)),
      m_textColour(GetSysColor(COLOR_MENUTEXT)), m_highlightTextColour(GetSysColor(COLOR_HIGHLIGHTTEXT)),
      m_disabledColour(GetSysColor(COLOR_GRAYTEXT)), m_iconColumnColour(GetSysColor(COLOR_MENU)),
      m_selectionStart(GetSysColor(COLOR_HIGHLIGHT)), m_selectionEnd(GetSysColor(COLOR_HIGHLIGHT))
{
    LOGFONT logFont{};
    GetMenuLogFont(&logFont);
    m_font.CreateFontIndirect(&logFont);
    CreatePopupMenu();
}

// Collects the items and submenus first and deletes them afterwards, so the menu is not queried
// while its item data is being freed.
CMenuXP::~CMenuXP()
{
    std::vector<CMenuXPItem*> items;
    std::vector<CMenuXP*> submenus;
    // GetMenuItemCount returns -1 on failure, which as a UINT would be a huge count; the second
    // test stops the loop then.
    for (UINT i = 0, count = GetMenuItemCount(); i < count && count != static_cast<UINT>(-1); ++i) {
        MENUITEMINFO info{sizeof(MENUITEMINFO), MIIM_FTYPE | MIIM_DATA | MIIM_SUBMENU, 0, 0, 0, nullptr, 0, nullptr, 0};
        if (!GetMenuItemInfo(i, &info, TRUE))
            continue;
        if (info.fType & MFT_OWNERDRAW)
            if (CMenuXPItem* item = ItemOf(info.dwItemData))
                items.push_back(item);
        if (info.hSubMenu)
            if (auto* sub = dynamic_cast<CMenuXP*>(CMenu::FromHandlePermanent(info.hSubMenu)))
                submenus.push_back(sub);
    }
    for (CMenuXPItem* item : items)
        delete item;
    // Submenu objects go before DestroyMenu, because destroying a menu also destroys the submenus
    // attached to it and each wrapper still needs its own handle to read its items.
    for (CMenuXP* sub : submenus)
        delete sub;
    DestroyMenu();
    delete m_backPicture;
}

void CMenuXP::SetMenuFont(LOGFONT font)
{
    // The old font is released before the wrapper takes a new one.
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&font);
}

// Builds the modifiers in the fixed order Ctrl, Shift, Alt and then the key: FCONTROL with the
// virtual key S gives "Ctrl+S".
std::string CMenuXP::AcceleratorText(const ACCEL& accelerator)
{
    std::string text;
    if (accelerator.fVirt & FCONTROL)
        text += "Ctrl+";
    if (accelerator.fVirt & FSHIFT)
        text += "Shift+";
    if (accelerator.fVirt & FALT)
        text += "Alt+";
    if (accelerator.fVirt & FVIRTKEY) {
        char name[64] = {};
        // GetKeyNameText expects the scan code in bits 16 to 23, as in a key message's lParam,
        // hence the shift by 16.
        GetKeyNameText(static_cast<LONG>(MapVirtualKey(accelerator.key, MAPVK_VK_TO_VSC) << 16), name, sizeof(name));
        text += name;
    } else if (accelerator.key != 27) {
        text += static_cast<char>(accelerator.key);
    }
    return text;
}

// The item pointer itself becomes the menu's item data, so the item must come from new and stay
// alive with the menu, whose destructor deletes it. A new item has m_separator set, so the caller
// must clear it for a normal row. Passing the same item again with an accelerator would add a
// second tab and text.
BOOL CMenuXP::AppendItem(UINT flags, CMenuXPItem* item, const ACCEL* accelerator)
{
    if (!item)
        return FALSE;
    if (accelerator)
        item->m_text += "\t" + AcceleratorText(*accelerator);
    return AppendMenu(flags | MF_OWNERDRAW, item->m_id, reinterpret_cast<const char*>(item));
}

// For a popup, the handle of the submenu takes the place of the command id. The submenu must also
// come from new, since this menu's destructor deletes it.
BOOL CMenuXP::AppendPopup(UINT flags, CMenuXP* submenu, CMenuXPItem* item)
{
    if (!submenu)
        return FALSE;
    return AppendMenu(flags | MF_OWNERDRAW | MF_POPUP, reinterpret_cast<uintptr_t>(submenu->m_hMenu),
                      reinterpret_cast<const char*>(item));
}

BOOL CMenuXP::AppendSeparator()
{
    // A default CMenuXPItem already has m_separator set, so nothing more needs filling in.
    return AppendMenu(MF_SEPARATOR | MF_OWNERDRAW, 0, reinterpret_cast<const char*>(new CMenuXPItem()));
}

// Copies the current menu font with just the weight changed, so the bold font follows SetMenuFont.
void CMenuXP::MakeBoldFont(CFont* bold) const
{
    LOGFONT logFont{};
    m_font.GetLogFont(&logFont);
    logFont.lfWeight = FW_BOLD;
    bold->CreateFontIndirect(&logFont);
}

void CMenuXP::MeasureItem(MEASUREITEMSTRUCT* measure)
{
    CMenuXPItem* item = measure ? ItemOf(measure->itemData) : nullptr;
    if (!item)
        return;
    if (item->m_sideBar) {
        measure->itemWidth = static_cast<UINT>(item->m_size);
        // The bar asks for no height of its own; DrawItem stretches it over the clip box instead.
        measure->itemHeight = 0;
    } else if (item->m_separator) {
        measure->itemHeight = static_cast<UINT>(GetSystemMetrics(SM_CYMENUCHECK) / 2);
        measure->itemWidth = 0;
    } else {
        CDC screen;
        screen.CreateCompatibleDC(nullptr);
        CFont bold;
        // Text is measured in bold because a default item is drawn bold, and the widest form has
        // to fit.
        MakeBoldFont(&bold);
        CFont* old = screen.SelectObject(&bold);
        CRect text(0, 0, 0, 0);
        screen.DrawText(item->m_text, &text, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
        screen.SelectObject(old);
        // The four extra pixels are the two-pixel margin that DrawItem leaves around the icon:
        // size 16 gives a row of at least 20, and 20 - 4 leaves 16 for the icon.
        const int height = std::max(item->m_size + 4, text.Height());
        measure->itemHeight = static_cast<UINT>(height);
        // An icon-only item is square. Otherwise size 16 and a text 80 wide give 2 * 16 + 80 + 12
        // = 124.
        measure->itemWidth = static_cast<UINT>(item->m_iconOnly ? height : 2 * item->m_size + text.Width() + 12);
    }
    measure->itemWidth -= static_cast<UINT>(GetSystemMetrics(SM_CXMENUCHECK) - 1);
}

// Paints one item in layers: background, icon column, icon or tick with its frame, then text. The
// order matters, as the later layers are drawn over the earlier ones. Items without a valid
// CMenuXPItem are left unpainted.
void CMenuXP::DrawItem(DRAWITEMSTRUCT* draw)
{
    CMenuXPItem* item = draw ? ItemOf(draw->itemData) : nullptr;
    if (!item)
        return;
    CDC* dc = draw->hDC;
    const CRect r(draw->rcItem);
    if (item->m_sideBar) {
        CRect clip;
        // The bar's own rectangle has no useful height, so its top and bottom come from the area
        // being painted.
        dc->GetClipBox(&clip);
        DrawSideBar(dc, RECT{r.left, clip.top, r.right, clip.bottom}, item->m_icon, item->m_text);
        return;
    }
    if (item->m_separator) {
        DrawBackground(dc, r, false, false);
        const int middle = r.top + r.Height() / 2;
        DrawEdge(dc, RECT{r.left, middle, r.right, middle + 2}, Edge::EtchedTop);
        if (m_style == 2)
            DrawIconColumn(dc, RECT{r.left, r.top, r.left + item->m_size + 4, r.top + item->m_size + 4}, false, false,
                           false);
        return;
    }
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    const bool disabled = (draw->itemState & ODS_GRAYED) != 0;
    const bool checked = (draw->itemState & ODS_CHECKED) != 0;
    DrawBackground(dc, r, selected, disabled);
    if (m_style == 2)
        DrawIconColumn(dc, RECT{r.left, r.top, r.left + r.Height(), r.bottom}, selected, disabled, checked);
    // The icon cell is a square as wide as the row is high, unless the item is just an icon and
    // the cell fills it.
    const CRect cell = item->m_iconOnly ? r : CRect(r.left, r.top, r.left + r.Height(), r.bottom);
    const RECT inner{cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2};
    // A checked item without an icon gets a tick; with an icon, the frame around it shows the
    // check.
    if (item->m_icon || checked) {
        DrawIconFrame(dc, cell, selected, disabled, checked);
        if (item->m_icon)
            DrawIcon(dc, inner, item->m_icon, selected, disabled, checked);
        else
            DrawTick(dc, inner, selected);
    }
    // The text starts two pixels after the icon cell and stops one icon size short of the right
    // edge.
    if (!item->m_iconOnly)
        DrawText(dc, RECT{cell.right + 2, r.top, r.right - item->m_size, r.bottom}, item->m_text,
                 (draw->itemState & ODS_DEFAULT) != 0, selected, disabled);
}

void CMenuXP::DrawBackground(CDC* dc, RECT rect, bool selected, bool disabled)
{
    // An enabled selection is drawn as a gradient even when a picture is set; other states show
    // the picture. Without a picture, unselected items get the plain colour, and so does a
    // disabled selection in style 2, while other styles still show the gradient there.
    if (!m_backPicture || (selected && !disabled)) {
        if (!selected || (m_style == 2 && disabled)) {
            dc->FillSolidRect(&rect, m_backColour);
            return;
        }
        QPainter painter;
        if (!BeginOn(dc, painter))
            return;
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the one-pixel border on pixel centres, so antialiasing does
        // not smear it over two rows.
        const QRectF box(rect.left + 0.5, rect.top + 0.5, rect.right - rect.left - 1, rect.bottom - rect.top - 1);
        QPainterPath path;
        path.addRoundedRect(box, 2, 2);
        QLinearGradient gradient(box.topLeft(), box.bottomLeft());
        gradient.setColorAt(0, QColor(ColorToRgb(m_selectionStart)));
        gradient.setColorAt(1, QColor(ColorToRgb(m_selectionEnd)));
        painter.fillPath(path, gradient);
        painter.setPen(QPen(QColor::fromRgba(m_selectionBorder), 1));
        painter.drawPath(path);
        return;
    }
    // The picture is selected into its DC once and again when m_backPicture changes, not for each
    // item.
    if (m_pictureDC.GetCurrentBitmap() != static_cast<HBITMAP>(*m_backPicture)) {
        m_pictureDC.CreateCompatibleDC(dc);
        m_pictureDC.SelectObject(m_backPicture);
    }
    // The source position equals the target position, so neighbouring items show adjoining parts
    // of one continuous picture.
    dc->BitBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, &m_pictureDC, rect.left, rect.top,
               SRCCOPY);
}

// Style 2 marks a checked item with the selection's gradient box and needs nothing for a selected
// one, whose row already has it. The other styles fill the cell, then add a sunken edge for
// checked or a raised edge for just selected.
void CMenuXP::DrawIconFrame(CDC* dc, RECT rect, bool selected, bool disabled, bool checked)
{
    if (m_style == 2) {
        if (!disabled && checked && !selected)
            DrawBackground(dc, rect, true, false);
        return;
    }
    dc->FillSolidRect(&rect, checked && !selected ? GetSysColor(COLOR_BTNHIGHLIGHT) : m_backColour);
    if (!disabled && (selected || checked))
        DrawEdge(dc, rect, checked ? Edge::SunkenOuter : Edge::RaisedInner);
}

void CMenuXP::DrawIcon(CDC* dc, RECT rect, HICON icon, bool selected, bool disabled, bool checked)
{
    const int cx = rect.right - rect.left, cy = rect.bottom - rect.top;
    if (disabled) {
        // The light shape one pixel down and right, partly covered by the dark one, makes the
        // disabled icon look engraved.
        DrawMask(dc, icon, rect.left + 1, rect.top + 1, cx, cy, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawMask(dc, icon, rect.left, rect.top, cx, cy, GetSysColor(COLOR_BTNSHADOW));
        return;
    }
    if (m_style == 2 && selected && !checked) {
        // The icon is lifted one pixel up and left over its own shadow. The shadow is drawn at two
        // offsets, so it reaches two pixels beyond the icon.
        DrawMask(dc, icon, rect.left + 1, rect.top + 1, cx, cy, GetSysColor(COLOR_BTNSHADOW));
        DrawMask(dc, icon, rect.left, rect.top, cx, cy, GetSysColor(COLOR_BTNSHADOW));
        DrawIconEx(dc, rect.left - 1, rect.top - 1, icon, cx, cy);
        return;
    }
    DrawIconEx(dc, rect.left, rect.top, icon, cx, cy);
}

void CMenuXP::DrawSideBar(CDC* dc, RECT rect, HICON, std::string text)
{
    const int width = rect.right - rect.left + 3, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return;
    // 256 bands from the start colour at the bottom to the end colour at the top.
    QImage bands(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // The step is 255 at the top row and 0 at the bottom: with height 101, row 50 gives 50 *
        // 255 / 100 = 127. A single row would divide by zero and uses step 0.
        const int step = height > 1 ? (height - 1 - y) * 255 / (height - 1) : 0;
        auto mix = [&](int from, int to) { return from + (to - from) * step / 255; };
        // COLORREF and QRgb order their bytes differently, so the channels are mixed one by one.
        // The default 0x5C3E2D is red 0x2D, green 0x3E, blue 0x5C.
        const QRgb colour = qRgb(mix(GetRValue(m_sideBarStart), GetRValue(m_sideBarEnd)),
                                 mix(GetGValue(m_sideBarStart), GetGValue(m_sideBarEnd)),
                                 mix(GetBValue(m_sideBarStart), GetBValue(m_sideBarEnd)));
        std::fill_n(reinterpret_cast<QRgb*>(bands.scanLine(y)), width, colour);
    }
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap bitmap;
    bitmap.Attach(CreateBitmapFromImage(bands, 32));
    CBitmap* old = memory.SelectObject(&bitmap);
    dc->BitBlt(rect.left, rect.top, width, height, &memory, 0, 0, SRCCOPY);
    // The bitmap is destroyed before the DC at the end of the function, so it must be deselected
    // here.
    memory.SelectObject(old);
    CFont font;
    // Angles are in tenths of a degree: 900 turns the text by 90 degrees to read upwards.
    font.CreateFont(16, 0, 900, 900, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    CFont* oldFont = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(255, 255, 255));
    // The text starts near the bottom because the rotated font runs up from this point.
    dc->TextOut(rect.left + 2, rect.bottom - 4, text);
    dc->SelectObject(oldFont);
}

void CMenuXP::DrawText(CDC* dc, RECT rect, std::string text, bool bold, bool selected, bool disabled)
{
    CFont boldFont;
    if (bold)
        MakeBoldFont(&boldFont);
    CFont* old = dc->SelectObject(bold ? &boldFont : &m_font);
    dc->SetBkMode(TRANSPARENT);
    // Disabled text is engraved: a light copy one pixel down and right, then the disabled colour
    // on top. In style 2 a selected disabled item skips this and is drawn once in the highlight
    // text colour.
    if (disabled && !(selected && m_style == 2)) {
        DrawColorText(dc, RECT{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1}, text,
                      m_highlightTextColour);
        DrawColorText(dc, rect, text, m_disabledColour);
    } else {
        DrawColorText(dc, rect, text, selected ? m_highlightTextColour : m_textColour);
    }
    // Deselects the local bold font before it is destroyed on return.
    dc->SelectObject(old);
}

void CMenuXP::DrawColorText(CDC* dc, RECT rect, std::string text, COLORREF colour)
{
    const COLORREF old = dc->SetTextColor(colour);
    const size_t tab = text.find('\t');
    RECT left = rect;
    // Without a tab, substr takes the whole text. "Open\tCtrl+O" puts "Open" on the left and
    // "Ctrl+O" at the right edge of the same rectangle.
    dc->DrawText(text.substr(0, tab), &left, DT_SINGLELINE | DT_VCENTER);
    if (tab != std::string::npos) {
        RECT right = rect;
        dc->DrawText(text.substr(tab + 1), &right, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    }
    dc->SetTextColor(old);
}

void CMenuXP::DrawTick(CDC* dc, RECT rect, bool)
{
    // Centres an 8 x 8 box: in a cell 16 wide the tick starts 4 pixels from the left.
    const int x = rect.left + (rect.right - rect.left - 8) / 2;
    const int y = rect.top + (rect.bottom - rect.top - 8) / 2;
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = dc->SelectObject(&pen);
    // Three copies of the same stroke, each one pixel lower, make the tick three pixels thick.
    for (int k = 0; k < 3; ++k) {
        dc->MoveTo(x, y + 3 + k);
        dc->LineTo(x + 2, y + 5 + k);
        dc->LineTo(x + 7, y + k);
    }
    dc->SelectObject(old);
}

void CMenuXP::DrawIconColumn(CDC* dc, RECT rect, bool selected, bool disabled, bool)
{
    // An enabled selection is skipped so that its gradient, drawn earlier by DrawBackground, stays
    // visible under the icon.
    if (m_style == 2 && (!selected || disabled))
        dc->FillSolidRect(&rect, m_iconColumnColour);
}
