// The tree-list's drawing: fonts and text widths, rows, lines, buttons, images, cells, drag images.
#include "TreeListWindow.h"

#include "TreeListShared.h"

#include "platform/win/Bitmap.h"
#include "platform/win/Font.h"
#include "platform/win/PaintDC.h"
#include "platform/win/Pen.h"
#include "platform/win/SysColors.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

// Paints the tree-list window and measures its text. Paint picks the colours and clips to the
// update rectangle, PaintRow fills each visible row and clips column by column, and
// PaintTreeColumn and PaintCell draw one column's contents and end in PaintText. Items and cells
// cache their text width, with zero meaning not yet measured; MeasureFont clears those widths when
// the font changes and sets the heights and ellipsis widths that PaintText depends on. Callback
// texts and images are requested from the owner during painting, so items and cells are looked up
// again after each request. Check boxes and drag images are drawn off screen and turned into image
// lists, with one colour as the mask.
struct PaintColours {
    COLORREF background, odd, even, grid;
    RECT update;  // the update rectangle: nothing is drawn outside it
};

namespace {
const char kEllipsis[] = "...";

// The screen DC texts are measured on (UI thread only).
CDC& MeasureDC()
{
    // Created on the first call and then kept, so measuring does not build a DC each time. All
    // measuring shares it, which is why TextWidth puts the previous font back.
    static CDC* dc = [] {
        auto* made = new CDC;
        made->CreateCompatibleDC(nullptr);
        return made;
    }();
    return *dc;
}

int TextWidth(CFont* font, const char* text, int length)
{
    CDC& dc = MeasureDC();
    CFont* old = dc.SelectObject(font);
    int width = dc.GetTextExtent(text, length).cx;
    dc.SelectObject(old);
    return width;
}

// The byte length of the longest prefix of at most maxBytes bytes (whole GBK characters) that
// fits in the width.
int FittingPrefix(CFont* font, const std::string& text, int maxBytes, int width)
{
    // Holds the byte offset after each whole character, so a cut can never split a two-byte one. A
    // one-byte, a two-byte and a one-byte character give 1, 3, 4. A lead byte with nothing after
    // it counts as a single byte.
    std::vector<int> ends;
    for (size_t i = 0; i < text.size() && static_cast<int>(i) < maxBytes;) {
        size_t step = (static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size()) ? 2 : 1;
        if (static_cast<int>(i + step) > maxBytes)
            break;
        i += step;
        ends.push_back(static_cast<int>(i));
    }
    // Binary search over the number of characters. mid is rounded up so that lo = mid always
    // advances; rounded down, lo = 1 and hi = 2 would loop forever. With ends 1, 3, 4 and room for
    // two characters: mid 2 fits, mid 3 does not, and the result is 3 bytes.
    int lo = 0, hi = static_cast<int>(ends.size());  // ends[0..lo) fit
    while (lo < hi) {
        int mid = (lo + hi + 1) / 2;
        if (TextWidth(font, text.data(), ends[static_cast<size_t>(mid - 1)]) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    // Zero means that not even the first character fits, which is also the outcome for a negative
    // width.
    return lo > 0 ? ends[static_cast<size_t>(lo - 1)] : 0;
}

// Every other pixel of a vertical or horizontal line, as the tree lines are drawn.
void DottedV(CDC& dc, int x, int y0, int y1, COLORREF colour)
{
    // Starting on an odd y whatever y0 is keeps the dots in step from row to row: y0 = 20 and y0 =
    // 21 both start at 21. With an odd row height, starting at y0 itself would break the pattern
    // at row borders.
    for (int y = y0 | 1; y < y1; y += 2)
        dc.SetPixel(x, y, colour);
}

void DottedH(CDC& dc, int x0, int x1, int y, COLORREF colour)
{
    // Unlike DottedV this starts exactly at x0, so the caller chooses which pixels carry the dots.
    for (int x = x0; x < x1; x += 2)
        dc.SetPixel(x, y, colour);
}

void DottedFrame(CDC& dc, const RECT& r, COLORREF colour)
{
    DottedH(dc, r.left, r.right, r.top, colour);
    DottedH(dc, r.left, r.right, r.bottom - 1, colour);
    for (int y = r.top; y < r.bottom; y += 2) {
        dc.SetPixel(r.left, y, colour);
        dc.SetPixel(r.right - 1, y, colour);
    }
}

COLORREF Average(COLORREF a, COLORREF b)
{
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}
}  // namespace

// --- fonts and measuring ---

CFont* CTreeListWindow::ItemFont(bool bold) const
{
    // Without a font of its own the window uses the shared normal font. Only that font has a bold
    // partner here; with any other font, bold items are drawn and measured in the same face as the
    // rest.
    CFont* normal = m_font ? m_font : TreeListNormalFont();
    if (!bold)
        return normal;
    return normal == TreeListNormalFont() ? TreeListBoldFont() : normal;
}

int CTreeListWindow::MeasureText(const std::string& text, bool bold) const
{
    return TextWidth(ItemFont(bold), text.data(), static_cast<int>(text.size()));
}

// Returns whether the font differs from the last one measured, comparing the font objects by
// pointer; the first call counts as a change. Metrics and cached widths are redone only on a
// change, the ellipsis widths on every call.
bool CTreeListWindow::MeasureFont()
{
    CFont* font = ItemFont(false);
    bool changed = !m_measuredOnce || font != m_measuredFont;
    if (changed && font) {
        HFONT handle = *font;
        QFontMetrics metrics(handle->font);
        m_fontHeight = metrics.height();
        m_underlineRow = metrics.ascent() + 1;
        // Used as an x offset rather than a flag: PaintText adds it to the text's left edge, so
        // text in a font not marked fixed-pitch starts one pixel further left.
        m_fixedPitch = (handle->logFont.lfPitchAndFamily & 1) ? 0 : -1;
        m_measuredFont = font;
        m_measuredOnce = true;
        // Zero makes PaintText measure again at the next paint; widths taken with the old font
        // would shorten and align texts wrongly.
        for (auto& it : m_items)
            if (it)
                it->textWidth = 0;
        for (auto& column : m_cells)
            for (auto& cell : column)
                if (cell)
                    cell->textWidth = 0;
    }
    m_ellipsisWidth = std::min(256, TextWidth(ItemFont(false), kEllipsis, 3));
    m_boldEllipsisWidth = std::min(256, TextWidth(ItemFont(true), kEllipsis, 3));
    return changed;
}

// Asks the owner for the parts of an item or cell named in mask. If the handle has no item, answer
// stays as the caller set it, so callers pass a zeroed one. The owner's code runs inside Notify
// and may change the tree, so item and cell pointers obtained earlier must not be used afterwards.
void CTreeListWindow::AskDisplayInfo(HTREEITEM handle, int column, UINT mask, TVITEMA& answer)
{
    NMTVDISPINFOA info{};
    const TreeListItem* it = Item(handle);
    if (!it)
        return;
    // The buffers are members, so the returned pszText is still readable after this function ends.
    // Terminating the buffer first makes an unanswered text request read as empty.
    char* buffer = column > 0 ? m_cellDispText : m_dispText;
    buffer[0] = '\0';
    info.item.mask = mask | (column > 0 ? TLIF_COLUMN : 0);
    info.item.hItem = handle;
    info.item.state = it->state;
    info.item.stateMask = 0xFFFFFFFF;
    info.item.lParam = it->lParam;
    info.item.pszText = buffer;
    info.item.cchTextMax = 260;
    // Carries the column number to the owner. For column 0 the same field brings back the children
    // answer, and its starting value of 0 then reads as no children.
    info.item.cChildren = column;
    Notify(TVN_GETDISPINFOA, &info.hdr);
    answer = info.item;
}

// --- check boxes ---

HIMAGELIST CTreeListWindow::BuildCheckList()
{
    // Three 16 by 16 pictures side by side: index 0 stays blank, the box at x = 17 falls in index
    // 1 and the ticked one at x = 33 in index 2.
    QImage picture(48, 16, QImage::Format_RGB32);
    const COLORREF mask = GetSysColor(COLOR_HIGHLIGHT);
    picture.fill(ColorToRgb(mask));
    QPainter painter(&picture);
    auto box = [&](int left, bool checked) {
        QRect r(left, 2, 13, 13);
        painter.fillRect(r, QColor(ColorToRgb(GetSysColor(COLOR_WINDOW))));
        painter.setPen(QColor(ColorToRgb(GetSysColor(COLOR_BTNSHADOW))));
        // A one-pixel pen draws a rectangle one pixel wider and taller than its size, so the
        // outline is shrunk to stay on the filled 13 by 13 square.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        if (checked) {
            painter.setPen(QPen(QColor(ColorToRgb(GetSysColor(COLOR_WINDOWTEXT))), 2));
            painter.drawLine(left + 3, 8, left + 5, 10);
            painter.drawLine(left + 5, 10, left + 9, 5);
        }
    };
    box(17, false);
    box(33, true);
    // Painting has to end before the picture is read for the image list.
    painter.end();
    HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK | ILC_COLORDDB, 3, 14);
    if (list && TreeListAddPicture(list, picture, mask) < 0) {
        ImageList_Destroy(list);
        return nullptr;
    }
    return list;
}

// --- painting ---

void CTreeListWindow::Paint(CDC* target)
{
    // Without a target this is a normal paint message, and the paint DC lives until the function
    // returns. With a target the whole client area is drawn onto it.
    std::unique_ptr<CPaintDC> paintDC;
    if (!target) {
        paintDC = std::make_unique<CPaintDC>(m_wnd);
        target = paintDC.get();
    }
    CTreeListLock lock(*this);
    CDC& dc = *target;
    PaintColours colours{};
    colours.update = paintDC ? paintDC->m_ps.rcPaint : RECT{0, 0, m_clientWidth, m_clientHeight};
    const int clipped = dc.SaveDC();
    dc.IntersectClipRect(&colours.update);
    if (m_enabled) {
        colours.background = m_colours[TLC_BACKGROUND];
        colours.odd = m_colours[TLC_ODDROWS];
        // Even rows get their own colour only with grid lines or alternating rows; otherwise they
        // match the background.
        colours.even = (m_exStyle & (TLS_EX_GRIDLINES | TLS_EX_ALTERNATEROWS)) ? m_colours[TLC_EVENROWS]
                                                                               : m_colours[TLC_BACKGROUND];
        colours.grid = m_colours[TLC_GRID];
    } else {
        const COLORREF bar = GetSysColor(COLOR_SCROLLBAR), window = GetSysColor(COLOR_WINDOW);
        colours.background = colours.even = bar;
        // A disabled window derives its shades from two system colours: the grid is one third
        // window and two thirds scroll bar, odd rows lie halfway between grid and bar. With window
        // 255 and bar 192 a channel becomes 213 for the grid and 202 for odd rows.
        colours.grid = RGB((GetRValue(window) + 2 * GetRValue(bar)) / 3, (GetGValue(window) + 2 * GetGValue(bar)) / 3,
                           (GetBValue(window) + 2 * GetBValue(bar)) / 3);
        colours.odd = Average(colours.grid, bar);
    }
    CFont* oldFont = dc.SelectObject(ItemFont(false));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_colours[TLC_TEXT]);
    // PaintTreeColumn may widen m_treeWidth while rows are drawn. The old value is kept so that
    // the scroll bar is updated once, after drawing, and only when there are no columns.
    const int oldTreeWidth = m_treeWidth;
    const int last = std::min(m_topRow + m_rowsPerPage, m_rowCount);
    int y = m_headerHeight;
    for (int row = m_topRow; row < last; ++row, y += m_rowHeight)
        PaintRow(dc, row, y, colours);
    // Rows fill their own background, so only the strip below the last one is left to clear.
    if (y < m_clientHeight)
        dc.FillSolidRect(0, y, m_clientWidth, m_clientHeight - y, colours.background);
    dc.SelectObject(oldFont);
    dc.RestoreDC(clipped);
    if (m_treeWidth != oldTreeWidth && m_columnCount == 0)
        UpdateHScroll();
}

void CTreeListWindow::PaintRow(CDC& dc, int row, int y, const PaintColours& colours)
{
    HTREEITEM handle = m_rows[static_cast<size_t>(row)];
    TreeListItem* it = Item(handle);
    if (!it)
        return;
    // Selection is never drawn and does not survive a repaint; the count follows the bits.
    if (it->state & TVIS_SELECTED) {
        // This comes before the update rectangle test, so rows that are not redrawn lose their
        // selection too.
        it->state &= ~TVIS_SELECTED;
        --m_selectedCount;
    }
    // A row outside the update rectangle has every column's region empty.
    if (y >= colours.update.bottom || y + m_rowHeight <= colours.update.top)
        return;
    // Alternating rows take precedence over grid lines when both styles are set. Parity follows
    // the row's place in the visible list, not in the tree.
    COLORREF rowBk = colours.background;
    if (m_exStyle & TLS_EX_ALTERNATEROWS)
        rowBk = (row & 1) ? colours.odd : colours.even;
    else if (m_exStyle & TLS_EX_GRIDLINES)
        rowBk = colours.even;
    RECT rowRect{-m_hPos, y, m_clientWidth, y + m_rowHeight};
    dc.FillSolidRect(0, y, m_clientWidth, m_rowHeight, rowBk);
    // Each column paints inside its own clip region: nothing of it reaches its neighbours.
    const int treeRight = m_columnCount ? ColumnRight(0) - m_hPos : m_clientWidth;
    // Clip rectangles can only be narrowed, so each column's clip is undone before the next is
    // set; otherwise the second column would intersect the first and come out empty.
    const int saved = dc.SaveDC();
    if (dc.IntersectClipRect(rowRect.left, y, treeRight, y + m_rowHeight) != NULLREGION)
        PaintTreeColumn(dc, handle, rowRect, rowBk, colours);
    dc.RestoreDC(saved);
    // The item is checked again before each column, because a callback made while painting the
    // previous one may have removed it.
    for (int c = 1; c < m_columnCount && Item(handle); ++c) {
        RECT cell{ColumnLeft(c) - m_hPos, y, ColumnRight(c) - m_hPos, y + m_rowHeight};
        // Stopping here relies on columns lying left to right in index order: once one starts
        // beyond the client area, so do those after it.
        if (cell.left > m_clientWidth)
            break;
        const int column = dc.SaveDC();
        if (dc.IntersectClipRect(&cell) != NULLREGION)
            PaintCell(dc, handle, c, cell, rowBk, colours);
        dc.RestoreDC(column);
    }
}

// Draws from left to right, with x moving past the indent, grid strip and image to where the text
// begins. x is a client coordinate and starts at -m_hPos, so it is negative when scrolled.
void CTreeListWindow::PaintTreeColumn(CDC& dc, HTREEITEM handle, const RECT& rowRect, COLORREF rowBk,
                                      const PaintColours& colours)
{
    TreeListItem* it = Item(handle);
    if (it->callbacks & (TLCB_TEXT | TLCB_IMAGE | TLCB_SELECTEDIMAGE | TLCB_CHILDREN)) {
        UINT mask = ((it->callbacks & TLCB_TEXT) ? TVIF_TEXT : 0) | ((it->callbacks & TLCB_IMAGE) ? TVIF_IMAGE : 0) |
            ((it->callbacks & TLCB_SELECTEDIMAGE) ? TVIF_SELECTEDIMAGE : 0) |
            ((it->callbacks & TLCB_CHILDREN) ? TVIF_CHILDREN : 0);
        TVITEMA answer{};
        AskDisplayInfo(handle, 0, mask, answer);
        it = Item(handle);
        if (!it)
            return;
        if (mask & TVIF_TEXT) {
            // LPSTR_TEXTCALLBACKA is a marker value and not a readable string, so it is ruled out
            // before the text is copied.
            std::string text = answer.pszText && answer.pszText != LPSTR_TEXTCALLBACKA ? answer.pszText : "";
            if (text != it->text)
                it->textWidth = 0;
            // The answer is stored in the item, but its callback bits stay set, so the owner is
            // asked again at the next paint.
            it->text = text;
        }
        if (mask & TVIF_IMAGE)
            it->image = answer.iImage;
        if (mask & TVIF_SELECTEDIMAGE)
            it->selectedImage = answer.iSelectedImage;
        if (mask & TVIF_CHILDREN) {
            it->flags &= ~TLF_HASCHILDREN;
            if (answer.cChildren)
                it->flags |= TLF_HASCHILDREN;
        }
    }
    const int top = rowRect.top, bottom = rowRect.bottom;
    const int middle = top + m_rowHeight / 2;
    const int right = m_columnCount ? ColumnRight(0) - m_hPos : m_clientWidth;
    const COLORREF lineColour = GetSysColor(COLOR_BTNSHADOW);
    int x = rowRect.left;
    // The indent cells the hit test counts: one per level, and one more when lines are at root;
    // the last is the item's own (its button and lines).
    const int cells = it->level + (m_linesAtRoot ? 1 : 0);
    if (cells > 0) {
        const bool drawn = m_style & (TVS_HASBUTTONS | TVS_HASLINES);
        const int ancestors = cells - 1;
        if (!drawn) {
            x += m_indent * cells;
        } else {
            // Ancestor cells, right to left from the parent upward.
            HTREEITEM up = it->parent;
            // An ancestor's line runs through this row only if that ancestor has a sibling further
            // down. At level 2 with lines at root there are 3 cells: i = 1 is the parent, i = 0
            // the grandparent, and the last cell is the item's own.
            for (int i = ancestors - 1; i >= 0 && up; --i) {
                const TreeListItem* a = Item(up);
                if ((m_style & TVS_HASLINES) && a->nextSibling)
                    DottedV(dc, x + i * m_indent + m_buttonOffset, top, bottom, lineColour);
                up = a->parent;
            }
            x += ancestors * m_indent;
            const int cx = x + m_buttonOffset;
            if (m_style & TVS_HASLINES) {
                // The last sibling's line stops at the middle, giving a corner; middle + 1 is used
                // because the end is exclusive.
                DottedV(dc, cx, top, it->nextSibling ? bottom : middle + 1, lineColour);
                // Keeps the dots alternating around the corner. DottedV marks odd rows, so with
                // middle = 31 there is a dot at cx and the next goes to cx + 2; with middle = 30
                // there is none and the line starts at cx + 1.
                DottedH(dc, cx + 1 + (middle & 1), x + m_indent, middle, lineColour);
            }
            if ((m_style & TVS_HASBUTTONS) && (it->flags & TLF_HASCHILDREN)) {
                // The button goes on after the lines so that it covers them. Its 9 by 9 frame, 7
                // by 7 face and 5 pixel sign are all centred on cx and middle.
                dc.FillSolidRect(cx - 4, middle - 4, 9, 9, m_colours[TLC_BUTTONFRAME]);
                dc.FillSolidRect(cx - 3, middle - 3, 7, 7, m_colours[TLC_BUTTONFACE]);
                dc.FillSolidRect(cx - 2, middle, 5, 1, m_colours[TLC_BUTTONSIGN]);
                // A partly expanded item still shows a plus.
                const bool open = (it->state & TVIS_EXPANDED) && !(it->state & TVIS_EXPANDPARTIAL);
                if (!open)
                    dc.FillSolidRect(cx, middle - 2, 1, 5, m_colours[TLC_BUTTONSIGN]);
            }
            x += m_indent;
        }
    }
    if (m_exStyle & TLS_EX_GRIDLINES) {
        if (it->level == 0) {
            x += 1;
        } else {
            dc.FillSolidRect(x, top, 2, m_rowHeight, colours.grid);
            x += 2;
        }
    }
    if (m_images && it->image != I_IMAGENONE) {
        // The state's overlay bits and bit 0x4 are passed on unchanged as draw flags.
        ImageList_Draw(m_images, it->image, &dc, x, top + (m_rowHeight - m_imageSize.cy) / 2,
                       ILD_TRANSPARENT | (it->state & (TVIS_OVERLAYMASK | 0x4)));
        it->flags |= TLF_IMAGESHOWN;
        x += m_imageSize.cx;
    } else {
        it->flags &= ~TLF_IMAGESHOWN;
    }
    const bool hilite = it->state & TVIS_DROPHILITED;
    const bool flagged = it->flags & TLF_FLAGGED;
    // Forces PaintText to measure again at this paint instead of using the cached width.
    if (hilite || (it->state & 0x01) || (it->flags & TLF_OWNTEXTCOLOUR) || flagged)
        it->textWidth = 0;
    if (it->flags & TLF_OWNBKCOLOUR)
        dc.FillSolidRect(x, top, std::max(0, right - x), m_rowHeight, it->bkColour);
    const COLORREF textColour = (it->flags & TLF_OWNTEXTCOLOUR) ? it->textColour : m_colours[TLC_TEXT];
    RECT box{x + 4, top, right, bottom - ((m_exStyle & TLS_EX_GRIDLINES) ? 1 : 0)};
    PaintText(dc, it->text, it->textWidth, box, right, 0, it->state & TVIS_BOLD, hilite, it->state & 0x01, flagged,
              textColour, 509);
    // Must follow PaintText, which fills in textWidth. Adding m_hPos turns the client position
    // into an unscrolled one: x = 20, a text of 100 and m_hPos = 30 give 159. The full text width
    // counts even if the text was shortened, and the value only grows here.
    m_treeWidth = std::max(m_treeWidth, x + 4 + it->textWidth + m_hPos + 5);
    if (m_exStyle & TLS_EX_GRIDLINES)
        dc.FillSolidRect(rowRect.left, bottom - 1, right - rowRect.left, 1, colours.grid);
    (void)rowBk;
}

void CTreeListWindow::PaintCell(CDC& dc, HTREEITEM handle, int column, const RECT& cellRect, COLORREF rowBk,
                                const PaintColours& colours)
{
    const bool grid = m_exStyle & TLS_EX_GRIDLINES;
    // May be null for a column with no cell; then only the grid lines are drawn and the row colour
    // from PaintRow shows through.
    TreeListCell* cell = Cell(handle, column);
    if (cell && (cell->callbacks & (TLCB_TEXT | TLCB_IMAGE))) {
        UINT mask = ((cell->callbacks & TLCB_TEXT) ? TVIF_TEXT : 0) | ((cell->callbacks & TLCB_IMAGE) ? TVIF_IMAGE : 0);
        TVITEMA answer{};
        AskDisplayInfo(handle, column, mask, answer);
        cell = Cell(handle, column);
        if (!cell)
            return;
        if (mask & TVIF_TEXT) {
            std::string text = answer.pszText && answer.pszText != LPSTR_TEXTCALLBACKA ? answer.pszText : "";
            if (text != cell->text)
                cell->textWidth = 0;
            cell->text = text;
        }
        if (mask & TVIF_IMAGE)
            cell->image = answer.iImage;
    }
    RECT r = cellRect;
    // The grid takes the cell's left and bottom pixel, and r shrinks by them so that the
    // background fill below does not cover the lines.
    if (grid) {
        dc.FillSolidRect(r.left, r.top, 1, m_rowHeight, colours.grid);
        dc.FillSolidRect(r.left, r.bottom - 1, r.right - r.left, 1, colours.grid);
        r.left += 1;
        r.bottom -= 1;
    }
    if (!cell)
        return;
    dc.FillSolidRect(r.left, r.top, std::max(0, static_cast<int>(r.right - r.left)), r.bottom - r.top,
                     (cell->flags & TLF_OWNBKCOLOUR) ? cell->bkColour : rowBk);
    const EditSettings& edit = m_edit[static_cast<size_t>(column)];
    const bool check = edit.kind == 6 || edit.kind == 7;
    HIMAGELIST list = check ? m_checkImages : m_images;
    int image = cell->image;
    SIZE size = check ? m_checkSize : m_imageSize;
    if (check) {
        // For check columns the picture index comes from bits 12 to 15 of the state, not from the
        // cell's image: 0x2000 gives index 2. With flag 0x20 the top bit is dropped, so 0xA000
        // gives 2 as well.
        UINT bits = (cell->state >> 12) & 0xF;
        if (edit.flags & 0x20)
            bits &= ~0x8u;
        image = static_cast<int>(bits);
    }
    int x = r.left;
    cell->flags &= ~TLF_IMAGESHOWN;
    if (list) {
        // Image numbers from 10000 up refer to the state image list, so 10003 is its picture 3.
        if (image >= 10000) {
            if (m_stateImages) {
                if (grid)
                    x += 1;
                ImageList_Draw(m_stateImages, image - 10000, &dc, x + 1, r.top + (m_rowHeight - m_stateSize.cy) / 2,
                               ILD_TRANSPARENT);
                cell->flags |= TLF_IMAGESHOWN;
                x += 1 + m_stateSize.cx;
            }
        } else if (image != I_IMAGENONE && image >= -1) {
            ImageList_Draw(list, image, &dc, x + 1, r.top + (m_rowHeight - size.cy) / 2, ILD_TRANSPARENT);
            cell->flags |= TLF_IMAGESHOWN;
            x += 1 + size.cx;
        }
    }
    const bool hilite = cell->state & TVIS_DROPHILITED;
    const bool flagged = cell->flags & TLF_FLAGGED;
    if (hilite || (cell->state & 0x01) || (cell->flags & TLF_OWNTEXTCOLOUR) || flagged)
        cell->textWidth = 0;
    const COLORREF textColour = (cell->flags & TLF_OWNTEXTCOLOUR) ? cell->textColour : m_colours[TLC_TEXT];
    const int align = m_align[static_cast<size_t>(column)];
    // Left-aligned text gets a 4 pixel gap after the image, and right-aligned text stays 2 pixels
    // off the right edge.
    RECT box{align == 0 ? x + 4 : x, r.top, align == 2 ? r.right - 2 : r.right, r.bottom};
    PaintText(dc, cell->text, cell->textWidth, box, r.right, static_cast<UINT>(align), cell->state & TVIS_BOLD, hilite,
              cell->state & 0x01, flagged, textColour, 253);
}

// Draws one line of text, shortened with an ellipsis if needed. measured refers to the caller's
// cached width and is filled in when zero. It keeps the full width even when a shortened text is
// shown, so it stays valid if the column is resized.
void CTreeListWindow::PaintText(CDC& dc, const std::string& text, int& measured, RECT box, int right, UINT align,
                                bool bold, bool hilite, bool underline, bool flagged, COLORREF colour, int maxChars)
{
    if (text.empty())
        return;
    CFont* font = ItemFont(bold);
    if (measured == 0)
        measured = TextWidth(font, text.data(), static_cast<int>(text.size()));
    std::string shown = text;
    int width = measured;
    const int available = right - box.left;
    if (width > available) {
        const int ellipsis = bold ? m_boldEllipsisWidth : m_ellipsisWidth;
        // Room for the ellipsis and 2 spare pixels is set aside first: 100 available and a 12
        // pixel ellipsis leave 86 for the text. If nothing fits, the ellipsis stands alone.
        // maxChars is a byte limit and applies only to texts that are shortened.
        int fit = FittingPrefix(font, text, maxChars, available - ellipsis - 2);
        shown = text.substr(0, static_cast<size_t>(fit)) + kEllipsis;
        width = TextWidth(font, shown.data(), static_cast<int>(shown.size()));
    }
    int left = box.left;
    // In a box from 10 to 110, a text 40 wide starts at 40 when centred and at 70 when
    // right-aligned. A text wider than the box starts at its left edge, so its beginning stays
    // visible.
    if (align == 1)
        left = box.left + std::max(0, (box.right - box.left - width) / 2);
    else if (align == 2)
        left = std::max(box.left, static_cast<int>(box.right) - width);
    const int textTop = box.top + (box.bottom - box.top - m_fontHeight) / 2;
    RECT frame{left - 2, textTop - 1, left + width + 2, textTop + m_fontHeight + 1};
    // Highlighting replaces the text colour, so it has to come before the dotted frame, the text
    // and the underline, which all use it.
    if (hilite) {
        dc.FillSolidRect(&frame, GetSysColor(COLOR_HIGHLIGHT));
        colour = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    if (flagged)
        DottedFrame(dc, frame, colour);
    CFont* old = dc.SelectObject(font);
    dc.SetTextColor(colour);
    RECT textBox{left + m_fixedPitch, box.top, std::min(static_cast<int>(right), left + width + 1), box.bottom};
    // DT_NOPREFIX keeps an ampersand in the text as a character instead of turning it into an
    // underline.
    dc.DrawText(shown.data(), static_cast<int>(shown.size()), &textBox, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (underline)
        dc.FillSolidRect(left, textTop + m_underlineRow, width, 1, colour);
    dc.SelectObject(old);
}

// Renders an item's or cell's image and text into a new one-picture image list, returned as an
// LRESULT that the caller then owns. Column 0 is accepted even when the window has no columns. The
// result is 0 for an unknown item, a bad column, nothing to draw or a failed image list.
LRESULT CTreeListWindow::CreateDragImage(HTREEITEM handle, int column)
{
    TreeListItem* it = Item(handle);
    if (!it || column < 0 || (column > 0 && column >= m_columnCount))
        return 0;
    std::string text;
    bool bold = false;
    int image = -1;
    if (column == 0) {
        text = ItemText(handle);
        bold = it->state & TVIS_BOLD;
        image = it->image;
    } else if (const TreeListCell* cell = Cell(handle, column)) {
        text = cell->text;
        bold = cell->state & TVIS_BOLD;
        image = cell->image;
    } else {
        text = "????";
    }
    CFont* font = ItemFont(bold);
    int textWidth = text == "????" && column > 0 ? 4 * m_fontHeight
                                                 : TextWidth(font, text.data(), static_cast<int>(text.size()));
    const bool withImage = m_images && image >= 0;
    const int imageWidth = withImage ? m_imageSize.cx + 2 : 0;
    // The picture is at most 240 by 32. A 16 pixel image and a text of 100 give 118; a longer text
    // is cut off at the edge without an ellipsis.
    const int width = std::min(240, imageWidth + textWidth);
    const int height = std::min(32, std::max(m_fontHeight, withImage ? static_cast<int>(m_imageSize.cy) : 0));
    if (width <= 0 || height <= 0)
        return 0;
    constexpr COLORREF kMask = 0x5B4D7B;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(nullptr, width, height);
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    // Whatever keeps this colour is masked out of the finished picture, leaving only image and
    // text.
    dc.FillSolidRect(0, 0, width, height, kMask);
    if (withImage) {
        // Puts the window colour behind the image, so its transparent parts show that instead of
        // the mask colour.
        dc.FillSolidRect(0, 0, m_imageSize.cx, m_imageSize.cy, GetSysColor(COLOR_WINDOW));
        ImageList_Draw(m_images, image, &dc, 0, 0, ILD_TRANSPARENT);
    }
    CFont* oldFont = dc.SelectObject(font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_colours[TLC_TEXT]);
    RECT box{imageWidth, 0, width, height};
    dc.DrawText(text.data(), static_cast<int>(text.size()), &box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    dc.SelectObject(oldFont);
    // A deep copy is taken while the bitmap is still selected, so the picture no longer depends on
    // the DC or the bitmap.
    QImage picture = dc.GetImage() ? dc.GetImage()->copy() : QImage();
    // bitmap is declared after dc and therefore destroyed first, so it must be out of the DC by
    // then.
    dc.SelectObject(oldBitmap);
    HIMAGELIST list = ImageList_Create(width, height, ILC_MASK | ILC_COLORDDB, 1, 0);
    if (!list || TreeListAddPicture(list, picture, kMask) < 0) {
        ImageList_Destroy(list);
        return 0;
    }
    return reinterpret_cast<LRESULT>(list);
}
