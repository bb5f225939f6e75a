// A drawing context over a 32-bit image: memory DCs, and the window back buffers of paint DCs.
#include "DC.h"

#include "Bitmap.h"
#include "Brush.h"
#include "Font.h"
#include "GbkText.h"
#include "Pen.h"
#include "Rgn.h"
#include "Screen.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstring>

namespace {
// A negative length means the text runs to its zero byte. Otherwise the length counts GBK bytes,
// not characters, and no terminator is needed. Null text gives an empty string whatever the
// length.
QString TextOf(const char* text, int length)
{
    if (!text)
        return QString();
    size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    return FromGbk(std::string(text, n));
}

// The text as shown without prefix processing: "&x" gives "x", "&&" gives "&".
QString StripPrefixes(const QString& text)
{
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
        // The sign after an & is taken as it stands, so "R&&D" gives "R&D". An & at the very end
        // has nothing to mark and is dropped.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        shown += text[i];
    }
    return shown;
}

// Combines one source and one target pixel, both as 24-bit colours with a clear top byte; the
// caller puts the alpha back afterwards.
uint32_t ApplyRop(DWORD rop, uint32_t s, uint32_t d)
{
    switch (rop) {
    case SRCCOPY:
        return s;
    case SRCAND:
        return s & d;
    case SRCPAINT:
        return s | d;
    case SRCINVERT:
        return s ^ d;
    case NOTSRCCOPY:
        // The complement also sets the top byte, so it is masked off again.
        return ~s & 0xFFFFFF;
    case BLACKNESS:
        return 0;
    case WHITENESS:
        return 0xFFFFFF;
    default:
        return d;
    }
}

// BitBlt refuses a code that is not listed here before it touches a pixel. The list must match the
// cases of ApplyRop: a code added only here would fall to its default and leave the target's
// colours as they are.
bool KnownRop(DWORD rop)
{
    return rop == SRCCOPY || rop == SRCAND || rop == SRCPAINT || rop == SRCINVERT || rop == NOTSRCCOPY ||
        rop == BLACKNESS || rop == WHITENESS;
}
}  // namespace

CDC::CDC() = default;

CDC::~CDC()
{
    DeleteDC();
}

// Makes this a memory DC drawing on its own 1 x 1 black monochrome bitmap until another is
// selected. The DC passed in is ignored. Fails when the DC is already a memory DC or has an image
// attached; after DeleteDC it can be called again.
BOOL CDC::CreateCompatibleDC(CDC*)
{
    if (m_memory || m_target)
        return FALSE;
    m_memory = true;
    QImage mono(1, 1, QImage::Format_RGB32);
    mono.fill(Qt::black);
    m_defaultBitmap = CreateBitmapFromImage(std::move(mono), 1);
    m_target = &m_defaultBitmap->image;
    return TRUE;
}

// Gives back the selection counts held by the current state and by every saved one, then returns
// to the empty state. A second call, such as the destructor's after an explicit one, finds nothing
// left to release.
BOOL CDC::DeleteDC()
{
    Unselect(m_state);
    for (State& state : m_saved)
        Unselect(state);
    m_saved.clear();
    // Unselect lowers the counts but leaves the pointers in place, so the state must be emptied
    // here or a later call would lower them again.
    m_state = State{};
    if (m_defaultBitmap)
        ::DeleteObject(m_defaultBitmap);
    m_defaultBitmap = nullptr;
    m_target = nullptr;
    m_memory = false;
    return TRUE;
}

// Draws on an image the DC does not own: DeleteDC only forgets the pointer, so the image must stay
// alive while it is attached.
void CDC::AttachImage(QImage* image)
{
    m_target = image;
}

// Lowers the count of each object the state holds. The default bitmap is never counted, because a
// null bitmap in the state stands for it.
void CDC::Unselect(State& state)
{
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(state.pen), static_cast<HGDIOBJ>(state.brush),
                           static_cast<HGDIOBJ>(state.font), static_cast<HGDIOBJ>(state.bitmap)})
        if (object)
            --object->selectedCount;
}

// Takes over a state whose counts are already held, so none is raised here. A memory DC must also
// point its target at the state's bitmap again, while a window DC keeps its attached image.
void CDC::SetSelection(const State& state)
{
    m_state = state;
    if (m_memory)
        m_target = m_state.bitmap ? &m_state.bitmap->image : &m_defaultBitmap->image;
}

// Shared by all kinds of object: the member pointer names the slot of the state to change. Returns
// what the slot held, null if the default was in use.
template <class H> H CDC::Select(H State::*slot, H object)
{
    H old = m_state.*slot;
    // The new object is counted before the old one is released, so selecting the same object again
    // does not take its count through zero.
    if (object)
        ++object->selectedCount;
    if (old)
        --old->selectedCount;
    m_state.*slot = object;
    return old;
}

// Null empties the slot, and drawing then falls back to the stock black pen. The brush and font
// overloads work the same way with the white brush and the default GUI font.
CPen* CDC::SelectObject(CPen* pen)
{
    return CPen::FromHandle(Select(&State::pen, pen ? static_cast<HPEN>(*pen) : nullptr));
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    return CBrush::FromHandle(Select(&State::brush, brush ? static_cast<HBRUSH>(*brush) : nullptr));
}

CFont* CDC::SelectObject(CFont* font)
{
    return CFont::FromHandle(Select(&State::font, font ? static_cast<HFONT>(*font) : nullptr));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    return CBitmap::FromHandle(static_cast<HBITMAP>(SelectObject(bitmap ? bitmap->GetSafeHandle() : nullptr)));
}

// Finds the slot from the object's real type. Null matches none of the first three casts, so on a
// memory DC it means the bitmap slot; it cannot reset a pen, brush or font. A null result can mean
// a refusal as well as that the default was selected before.
HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    if (auto* pen = dynamic_cast<HPEN>(object))
        return Select(&State::pen, pen);
    if (auto* brush = dynamic_cast<HBRUSH>(object))
        return Select(&State::brush, brush);
    if (auto* font = dynamic_cast<HFONT>(object))
        return Select(&State::font, font);
    // Only a memory DC can change its bitmap; a window DC stays on the image attached to it.
    if (!m_memory)
        return nullptr;
    // Null selects the DC's own 1 x 1 bitmap again.
    auto* bitmap = dynamic_cast<HBITMAP>(object);
    if (object && !bitmap)
        return nullptr;
    HBITMAP old = Select(&State::bitmap, bitmap);
    m_target = bitmap ? &bitmap->image : &m_defaultBitmap->image;
    return old;
}

HGDIOBJ CDC::SelectStockObject(int index)
{
    HGDIOBJ object = GetStockObject(index);
    return object ? SelectObject(object) : nullptr;
}

// The saved copy holds the same objects a second time, so each gets one more count, which
// RestoreDC or DeleteDC gives back. Returns the level for RestoreDC, starting at 1.
int CDC::SaveDC()
{
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(m_state.pen), static_cast<HGDIOBJ>(m_state.brush),
                           static_cast<HGDIOBJ>(m_state.font), static_cast<HGDIOBJ>(m_state.bitmap)})
        if (object)
            ++object->selectedCount;
    m_saved.push_back(m_state);
    return static_cast<int>(m_saved.size());
}

// A positive number is a level from SaveDC, a negative one counts back from the newest. With three
// saved, 1 gives index 0 and -1 gives index 2. Zero becomes index -1 and fails, as does a level
// that is not there; nothing is changed then.
BOOL CDC::RestoreDC(int saved)
{
    int count = static_cast<int>(m_saved.size());
    int index = saved < 0 ? count + saved : saved - 1;
    if (index < 0 || index >= count)
        return FALSE;
    Unselect(m_state);
    // The levels above the restored one are dropped too, so their counts go back. The restored
    // level keeps its counts, which pass to the current state.
    for (int i = count - 1; i > index; --i)
        Unselect(m_saved[i]);
    State state = m_saved[index];
    // Removes the restored level as well: each level can be restored once.
    m_saved.resize(index);
    SetSelection(state);
    return TRUE;
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    return std::exchange(m_state.textColor, color);
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    return std::exchange(m_state.bkColor, color);
}

int CDC::SetBkMode(int mode)
{
    return std::exchange(m_state.bkMode, mode);
}

int CDC::SetStretchBltMode(int mode)
{
    return std::exchange(m_state.stretchMode, mode);
}

// The origins only change how later coordinates are read. A clip already set is kept in device
// coordinates and does not move with them.
CPoint CDC::SetViewportOrg(int x, int y)
{
    return std::exchange(m_state.viewportOrg, CPoint(x, y));
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    return std::exchange(m_state.windowOrg, CPoint(x, y));
}

// What is added to a logical point to get a pixel of the target. With the viewport origin at x =
// 10 and the window origin at x = 4, logical x = 7 is pixel 13. There is no scaling, so widths and
// heights need no conversion.
QPoint CDC::Offset() const
{
    return QPoint(m_state.viewportOrg.x - m_state.windowOrg.x, m_state.viewportOrg.y - m_state.windowOrg.y);
}

// The depth the bitmap claims, not how it is stored: pixels take 32 bits either way. BitBlt
// decides by this number whether to convert between monochrome and colour.
int CDC::GetBitsPerPixel() const
{
    if (m_memory)
        return m_state.bitmap ? m_state.bitmap->bitsPerPixel : 1;
    return 32;
}

int CDC::GetClipBox(RECT* rect) const
{
    if (!rect || !m_target)
        return ERROR;
    const QRegion area = DrawArea(m_target->rect());
    // The area is in device pixels, and the caller gets logical coordinates. QRect's right and
    // bottom are the last pixels inside, hence the added 1 below. A 100 x 50 surface with an
    // offset of (10, 10) and no clip gives -10, -10, 90, 40.
    const QRect box = area.boundingRect().translated(-Offset());
    *rect = area.isEmpty() ? RECT{0, 0, 0, 0} : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    return CRgn::KindOf(area);
}

// Cuts a device rectangle down to the pixels that may be written. The loops that write rows
// directly rely on this, as they check no bounds of their own. Without a target the region is
// empty, so they do nothing.
QRegion CDC::DrawArea(const QRect& rect) const
{
    if (!m_target)
        return QRegion();
    QRegion area(rect & m_target->rect());
    return m_state.clipped ? area & m_state.clip : area;
}

// The same test as DrawArea for a single device pixel.
bool CDC::Visible(int x, int y) const
{
    return m_target && m_target->rect().contains(x, y) && (!m_state.clipped || m_state.clip.contains(QPoint(x, y)));
}

// The region is taken in device coordinates. An empty one still counts as a clip and hides
// everything, which is why the flag is kept apart from the region.
int CDC::SetClip(const QRegion& region)
{
    m_state.clipped = true;
    m_state.clip = region;
    return CRgn::KindOf(region);
}

// The region is used as device coordinates, without the offset. Null removes the clip, and the
// result then describes the whole surface.
int CDC::SelectClipRgn(CRgn* region)
{
    if (!region) {
        m_state.clipped = false;
        m_state.clip = QRegion();
        return m_target ? CRgn::KindOf(QRegion(m_target->rect())) : ERROR;
    }
    return SetClip(region->Region());
}

int CDC::SelectClipRgn(CRgn* region, int mode)
{
    // Copying needs no earlier clip, so it is the one mode that accepts a null region, which
    // removes the clip.
    if (mode == RGN_COPY)
        return SelectClipRgn(region);
    if (!region || !m_target)
        return ERROR;
    // Without a clip, the whole surface is the region combined with.
    const QRegion now = m_state.clipped ? m_state.clip : QRegion(m_target->rect());
    const QRegion with = region->Region();
    switch (mode) {
    case RGN_AND:
        return SetClip(now & with);
    case RGN_OR:
        return SetClip(now | with);
    case RGN_XOR:
        return SetClip(now ^ with);
    case RGN_DIFF:
        return SetClip(now - with);
    default:
        return ERROR;
    }
}

// Unlike a region, the rectangle is in logical coordinates, so the offset is added before it meets
// the clip.
int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    if (!m_target)
        return ERROR;
    const QRegion now = m_state.clipped ? m_state.clip : QRegion(m_target->rect());
    // A reversed rectangle counts as empty: left 20 and right 10 give width 0. The intersection is
    // then empty, and nothing can be drawn until the clip is changed.
    const QRect rect(QPoint(left, top) + Offset(), QSize(std::max(0, right - left), std::max(0, bottom - top)));
    return SetClip(now & QRegion(rect));
}

int CDC::IntersectClipRect(const RECT* rect)
{
    return rect ? IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom) : ERROR;
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom)
{
    if (!m_target)
        return ERROR;
    const QRegion now = m_state.clipped ? m_state.clip : QRegion(m_target->rect());
    // An empty or reversed rectangle takes nothing away from the visible area.
    const QRect rect(QPoint(left, top) + Offset(), QSize(std::max(0, right - left), std::max(0, bottom - top)));
    return SetClip(now - QRegion(rect));
}

int CDC::ExcludeClipRect(const RECT* rect)
{
    return rect ? ExcludeClipRect(rect->left, rect->top, rect->right, rect->bottom) : ERROR;
}

int CDC::GetDeviceCaps(int index) const
{
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case BITSPIXEL:
        return GetBitsPerPixel();
    case HORZRES:
        // A memory DC reports the size of its selected bitmap, 1 x 1 at first; a window DC reports
        // the screen, not its back buffer.
        return m_memory ? (m_target ? m_target->width() : 0) : GetScreenWidth();
    case VERTRES:
        return m_memory ? (m_target ? m_target->height() : 0) : GetScreenHeight();
    default:
        return 0;
    }
}

QFont CDC::CurrentFont() const
{
    HFONT font = m_state.font ? m_state.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    return font->font;
}

// The angle in tenths of a degree, read from the LOGFONT for TextOut to turn the painter by. The
// default font is level.
int CDC::CurrentEscapement() const
{
    return m_state.font ? m_state.font->logFont.lfEscapement : 0;
}

// Opens the painter with the DC's clip and origin, so callers draw in logical coordinates. False
// means there is nothing to draw on, and the painter is left closed. The caller's painter ends
// when it leaves scope.
bool CDC::BeginPainter(QPainter& painter) const
{
    if (!m_target || m_target->isNull())
        return false;
    painter.begin(m_target);
    if (m_state.clipped)
        painter.setClipRegion(m_state.clip);  // device coordinates, before the origin moves
    painter.translate(Offset());
    return true;
}

// Writes the colour straight into the rows, without blending. The rectangle is in device
// coordinates: callers add the offset first.
void CDC::FillDevice(const QRect& rect, COLORREF color)
{
    QRgb value = ColorToRgb(color);
    for (const QRect& r : DrawArea(rect))
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(m_target->scanLine(y));
            // The right edge of a QRect is its last pixel, while std::fill stops before its end,
            // hence the 1.
            std::fill(line + r.left(), line + r.right() + 1, value);
        }
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color)
{
    if (rect)
        FillSolidRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, color);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    if (cx <= 0 || cy <= 0)
        return;
    FillDevice(QRect(QPoint(x, y) + Offset(), QSize(cx, cy)), color);
}

// A null or hollow brush paints nothing; the brush selected in the DC is not used.
void CDC::FillRect(const RECT* rect, CBrush* brush)
{
    auto* handle = brush ? static_cast<HBRUSH>(*brush) : nullptr;
    if (rect && handle && !handle->hollow)
        FillSolidRect(rect, handle->color);
}

void CDC::FrameRect(const RECT* rect, CBrush* brush)
{
    auto* handle = brush ? static_cast<HBRUSH>(*brush) : nullptr;
    if (!rect || !handle || handle->hollow)
        return;
    CRect r(*rect);
    if (r.IsRectEmpty())
        return;
    // Always one pixel wide, in the brush's colour and inside the rectangle. The bands overlap at
    // the corners, which does no harm as they write one plain colour.
    FillSolidRect(r.left, r.top, r.Width(), 1, handle->color);
    FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, handle->color);
    FillSolidRect(r.left, r.top, 1, r.Height(), handle->color);
    FillSolidRect(r.right - 1, r.top, 1, r.Height(), handle->color);
}

// Fills first and frames afterwards, so the frame covers the edge of the filling. An empty or
// reversed rectangle fails. A null pen leaves the filling alone.
BOOL CDC::Rectangle(int left, int top, int right, int bottom)
{
    CRect r(left, top, right, bottom);
    if (r.IsRectEmpty())
        return FALSE;
    HBRUSH brush = m_state.brush ? m_state.brush : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    if (!brush->hollow)
        FillSolidRect(&r, brush->color);
    HPEN pen = m_state.pen ? m_state.pen : static_cast<HPEN>(GetStockObject(BLACK_PEN));
    if (pen->style == PS_NULL)
        return TRUE;
    // The frame lies inside the rectangle, one band per pixel of width.
    int w = std::max(1, pen->width);
    FillSolidRect(r.left, r.top, r.Width(), w, pen->color);
    FillSolidRect(r.left, r.bottom - w, r.Width(), w, pen->color);
    FillSolidRect(r.left, r.top, w, r.Height(), pen->color);
    FillSolidRect(r.right - w, r.top, w, r.Height(), pen->color);
    return TRUE;
}

// Gives the painter the selected brush and pen, or the stock white brush and black pen. A pen of
// width 0 is drawn one pixel wide. The dash styles are not passed on here; LineTo sets them
// itself.
void CDC::UseBrushAndPen(QPainter& painter) const
{
    HBRUSH brush = m_state.brush ? m_state.brush : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    HPEN pen = m_state.pen ? m_state.pen : static_cast<HPEN>(GetStockObject(BLACK_PEN));
    painter.setBrush(brush->hollow ? QBrush(Qt::NoBrush) : QBrush(QColor(ColorToRgb(brush->color))));
    if (pen->style == PS_NULL)
        painter.setPen(Qt::NoPen);
    else
        painter.setPen(QPen(QColor(ColorToRgb(pen->color)), std::max(1, pen->width)));
}

BOOL CDC::RoundRect(int left, int top, int right, int bottom, int width, int height)
{
    QPainter painter;
    if (!BeginPainter(painter))
        return FALSE;
    UseBrushAndPen(painter);
    // The path runs through the middle of the edge pixels: from 0 to 10 it goes from 0.5 to 9.5,
    // so a thin outline stays inside the rectangle. The width and height describe the whole corner
    // ellipse, and Qt wants its radii, hence the halves.
    painter.drawRoundedRect(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1), width / 2.0,
                            height / 2.0);
    return TRUE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom)
{
    QPainter painter;
    if (right - left < 2 || bottom - top < 2 || !BeginPainter(painter))
        return FALSE;
    UseBrushAndPen(painter);
    // Qt's outline reaches one pixel past the size it is given, so the size is one less to keep
    // the right and bottom edges outside. Anything under two pixels would leave no size at all and
    // is refused above.
    painter.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    return TRUE;
}

// Inverts every second pixel along the border, so on opaque pixels a second call with the same
// rectangle brings the old picture back: 0x112233 becomes 0xEEDDCC and then 0x112233 again.
void CDC::DrawFocusRect(const RECT* rect)
{
    if (!rect || !m_target)
        return;
    const QRect r =
        QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)).translated(Offset());
    auto invert = [this](int x, int y) {
        // The dots are written directly into the row, so each must be checked against the surface
        // and the clip.
        if (!Visible(x, y))
            return;
        auto* line = reinterpret_cast<QRgb*>(m_target->scanLine(y));
        // A see-through pixel has no colour to invert: the dot is black there.
        line[x] = qAlpha(line[x]) == 0 ? qRgb(0, 0, 0) : (line[x] ^ 0x00FFFFFFu) | 0xFF000000u;
    };
    for (int x = r.left(); x <= r.right(); x += 2) {
        invert(x, r.top());
        // In a rectangle one row high, both edges are the same row, and inverting it twice would
        // undo the dots.
        if (r.bottom() != r.top())
            invert(x, r.bottom());
    }
    // The rows of the corners were done above; starting two below the top and stopping before the
    // bottom keeps them from being inverted twice.
    for (int y = r.top() + 2; y < r.bottom(); y += 2) {
        invert(r.left(), y);
        if (r.right() != r.left())
            invert(r.right(), y);
    }
}

// Keeps the point in logical coordinates; the offset is applied when LineTo draws.
CPoint CDC::MoveTo(int x, int y)
{
    return std::exchange(m_position, CPoint(x, y));
}

BOOL CDC::LineTo(int x, int y)
{
    // The position moves to the new point even when nothing is drawn, so a chain of lines goes on
    // from the right place.
    CPoint from = std::exchange(m_position, CPoint(x, y));
    HPEN pen = m_state.pen ? m_state.pen : static_cast<HPEN>(GetStockObject(BLACK_PEN));
    int dx = x - from.x, dy = y - from.y;
    if (pen->style == PS_NULL || (dx == 0 && dy == 0))
        return TRUE;
    // The last pixel of the line is left out: end one step short along the longer axis.
    QPointF end;
    // Stepping along the longer axis keeps the divisor from being zero, as a line without length
    // has already returned. From (0, 0) to (10, 4), x stops at 9 and y is 9 * 4 / 10 = 3.6, which
    // is rounded to 4 for drawing.
    if (std::abs(dx) >= std::abs(dy)) {
        int ex = x - (dx > 0 ? 1 : -1);
        end = QPointF(ex, from.y + static_cast<double>(ex - from.x) * dy / dx);
    } else {
        int ey = y - (dy > 0 ? 1 : -1);
        end = QPointF(from.x + static_cast<double>(ey - from.y) * dx / dy, ey);
    }
    QPainter painter;
    if (!BeginPainter(painter))
        return FALSE;
    QPen qpen(QColor(ColorToRgb(pen->color)), std::max(1, pen->width));
    qpen.setCapStyle(Qt::SquareCap);
    if (pen->style == PS_DASH)
        qpen.setStyle(Qt::DashLine);
    else if (pen->style == PS_DOT)
        qpen.setStyle(Qt::DotLine);
    painter.setPen(qpen);
    QPointF start(from.x, from.y);
    // A line one step long ends where it starts once its last pixel is left out, so it is drawn as
    // a point.
    if (start == QPointF(std::round(end.x()), std::round(end.y())))
        painter.drawPoint(start);
    else
        painter.drawLine(start, QPointF(std::round(end.x()), std::round(end.y())));
    return TRUE;
}

BOOL CDC::TextOut(int x, int y, const std::string& text)
{
    return TextOut(x, y, text.data(), static_cast<int>(text.size()));
}

BOOL CDC::TextOut(int x, int y, const char* text, int length)
{
    QPainter painter;
    if (!BeginPainter(painter))
        return FALSE;
    QString s = TextOf(text, length);
    painter.setFont(CurrentFont());
    QFontMetrics metrics = painter.fontMetrics();
    // With the origin moved to the reference point, the turn below goes around that point, and the
    // background turns together with the text.
    painter.translate(x, y);
    // The escapement turns the text counter-clockwise around its reference point.
    if (int escapement = CurrentEscapement())
        painter.rotate(-escapement / 10.0);
    if (m_state.bkMode == OPAQUE)
        painter.fillRect(QRect(0, 0, metrics.horizontalAdvance(s), metrics.height()),
                         QColor(ColorToRgb(m_state.bkColor)));
    painter.setPen(QColor(ColorToRgb(m_state.textColor)));
    // The point given is the top of the text, while Qt draws from the baseline, so the ascent is
    // added.
    painter.drawText(0, metrics.ascent(), s);
    return TRUE;
}

int CDC::DrawText(const std::string& text, RECT* rect, UINT format)
{
    return DrawText(text.data(), static_cast<int>(text.size()), rect, format);
}

// Translates the DT_ flags to Qt's, shortens the text if asked, then measures or draws it. Returns
// the height of the text, or 0 without a rectangle or a surface. The rectangle is changed only
// with DT_CALCRECT.
int CDC::DrawText(const char* text, int length, RECT* rect, UINT format)
{
    if (!rect)
        return 0;
    QString s = TextOf(text, length);
    QFont font = CurrentFont();
    QFontMetrics metrics(font);
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    const bool single = (format & DT_SINGLELINE) != 0;
    // Vertical centring and bottom alignment count for a single line only; text of several lines
    // starts at the top.
    if (single) {
        flags |= Qt::TextSingleLine;
        if (format & DT_VCENTER)
            flags |= Qt::AlignVCenter;
        else if (format & DT_BOTTOM)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (format & DT_WORDBREAK)
            flags |= Qt::TextWordWrap;
    }
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    const bool prefix = (format & DT_NOPREFIX) == 0;
    CRect r(*rect);
    QRect box(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
    if ((format & DT_END_ELLIPSIS) && !(flags & Qt::TextWordWrap)) {
        // Eliding works on the shown text; the underline of a prefix is dropped with it.
        QString shown = prefix ? StripPrefixes(s) : s;
        if (metrics.horizontalAdvance(shown) > box.width()) {
            // The prefixes are already gone from the shortened text, so the mnemonic flag stays
            // off: an & left over from "&&" would otherwise be taken for a prefix.
            s = metrics.elidedText(shown, Qt::ElideRight, box.width());
        } else if (prefix) {
            flags |= Qt::TextShowMnemonic;
        }
    } else if (prefix) {
        flags |= Qt::TextShowMnemonic;
    }
    // The text is laid out once: only a size asked for, or a background filled before the text,
    // needs its bounds first; otherwise the drawing gives them.
    const bool opaque = m_state.bkMode == OPAQUE;
    QRect bounds;
    if ((format & DT_CALCRECT) || opaque)
        bounds = metrics.boundingRect(box, flags, s);
    // Measuring ends here, before a painter is opened, so it works without a surface. Left and top
    // stay; right and bottom move to fit the text.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + bounds.width();
        rect->bottom = rect->top + bounds.height();
        return bounds.height();
    }
    QPainter painter;
    if (!BeginPainter(painter))
        return 0;
    painter.setFont(font);
    // The text is cut at the rectangle in addition to the DC's clip: an existing clip is
    // intersected, not replaced, or the text could show outside it.
    if (!(format & DT_NOCLIP))
        painter.setClipRect(box, m_state.clipped ? Qt::IntersectClip : Qt::ReplaceClip);
    if (opaque)
        painter.fillRect(bounds, QColor(ColorToRgb(m_state.bkColor)));
    painter.setPen(QColor(ColorToRgb(m_state.textColor)));
    // Without a filled background the bounds are still empty, and Qt fills them in while drawing,
    // for the height returned.
    painter.drawText(box, flags, s, opaque ? nullptr : &bounds);
    return bounds.height();
}

CSize CDC::GetTextExtent(const std::string& text) const
{
    return GetTextExtent(text.data(), static_cast<int>(text.size()));
}

// The height is that of the font's line, so an empty text has width 0 but still a height. The
// escapement is not taken into account.
CSize CDC::GetTextExtent(const char* text, int length) const
{
    QFontMetrics metrics(CurrentFont());
    return CSize(metrics.horizontalAdvance(TextOf(text, length)), metrics.height());
}

// Copies pixel for pixel, without scaling. Target pixels that are clipped, or whose source pixel
// would lie outside the source, are left alone. BLACKNESS and WHITENESS need no source.
BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop)
{
    if (!m_target || width <= 0 || height <= 0 || !KnownRop(rop))
        return FALSE;
    const bool withSource = rop != BLACKNESS && rop != WHITENESS;
    if (withSource && (!source || !source->m_target))
        return FALSE;
    const QPoint d = QPoint(x, y) + Offset();
    const QImage* from = nullptr;
    QImage copied;
    QPoint s;  // the source's pixel of the area's top left corner, in the source's image
    QPoint read;  // the same in the image read (the copy starts at the area's corner)
    QSize sourceSize;
    int sourceBpp = 32;
    QRgb sourceKey = 0;
    if (withSource) {
        s = QPoint(sx, sy) + source->Offset();
        sourceSize = source->m_target->size();
        from = source->m_target;
        read = s;
        // The images are compared, not the DCs, so two DCs over one image are covered too. Without
        // the copy, moving an area down by a row would read rows that were already overwritten.
        if (from == m_target) {
            // A DC copying onto itself reads a copy of the area.
            copied = from->copy(QRect(s, QSize(width, height)));
            from = &copied;
            read = QPoint(0, 0);
        }
        sourceBpp = source->GetBitsPerPixel();
        sourceKey = ColorToRgb(source->m_state.bkColor) & 0xFFFFFF;
    }
    const bool sourceAlpha = from && from->hasAlphaChannel();
    const int targetBpp = GetBitsPerPixel();
    const bool opaqueTarget = m_target->format() == QImage::Format_RGB32;
    // A plain copy between colour pictures: whole rows at once.
    const bool plainCopy = rop == SRCCOPY && withSource && targetBpp != 1 && sourceBpp != 1;
    const uint32_t fore = ColorToRgb(m_state.textColor) & 0xFFFFFF;
    const uint32_t back = ColorToRgb(m_state.bkColor) & 0xFFFFFF;
    for (const QRect& part : DrawArea(QRect(d, QSize(width, height)))) {
        // The columns whose source pixel lies inside the source.
        int left = part.left(), right = part.right();
        if (withSource) {
            // Target column x reads source column s.x + (x - d.x), which must lie from 0 to the
            // source's width - 1. With d.x = 10 and s.x = -3, copying starts at column 13.
            left = std::max(left, d.x() - s.x());
            right = std::min(right, d.x() - s.x() + sourceSize.width() - 1);
        }
        if (left > right)
            continue;
        const int count = right - left + 1;
        for (int ty = part.top(); ty <= part.bottom(); ++ty) {
            const int row = ty - d.y();
            // Rows above or below the source are skipped, as the columns were.
            if (withSource && (s.y() + row < 0 || s.y() + row >= sourceSize.height()))
                continue;
            QRgb* line = reinterpret_cast<QRgb*>(m_target->scanLine(ty)) + left;
            const QRgb* pixels = from
                ? reinterpret_cast<const QRgb*>(from->constScanLine(read.y() + row)) + read.x() + (left - d.x())
                : nullptr;
            if (plainCopy) {
                if (opaqueTarget) {
                    // The top byte of an RGB32 image is kept at 0xFF whatever the source holds
                    // there.
                    for (int i = 0; i < count; ++i)
                        line[i] = 0xFF000000 | pixels[i];
                } else if (sourceAlpha) {
                    // Both sides carry alpha, so it is copied with the colour. The ranges cannot
                    // overlap, as a copy within one image reads from the separate copy.
                    std::memcpy(line, pixels, static_cast<size_t>(count) * sizeof(QRgb));
                } else {
                    // The source has no alpha to give, so the target keeps its own and takes only
                    // the colour.
                    for (int i = 0; i < count; ++i)
                        line[i] = (line[i] & 0xFF000000) | (pixels[i] & 0xFFFFFF);
                }
                continue;
            }
            // The general path: convert between monochrome and colour if the depths differ, apply
            // the operation to the 24-bit colours, then put the alpha byte back.
            for (int i = 0; i < count; ++i) {
                const uint32_t raw = pixels ? pixels[i] : 0;
                uint32_t sc = raw & 0xFFFFFF;
                // Colour to monochrome: the source's background colour becomes white, all else black.
                // Monochrome to colour: white becomes the target's background colour, black its text colour.
                if (targetBpp == 1 && sourceBpp != 1)
                    sc = sc == sourceKey ? 0xFFFFFF : 0;
                else if (sourceBpp == 1 && targetBpp != 1)
                    sc = sc == 0xFFFFFF ? back : fore;
                const uint32_t dc = line[i] & 0xFFFFFF;
                const uint32_t result = ApplyRop(rop, sc, dc) & 0xFFFFFF;
                uint32_t alpha = 0xFF000000;
                // Only a plain copy from a source with alpha brings its alpha along; the other
                // operations change the colour and keep the target's alpha.
                if (!opaqueTarget)
                    alpha = rop == SRCCOPY && pixels && sourceAlpha ? (raw & 0xFF000000) : (line[i] & 0xFF000000);
                line[i] = alpha | result;
            }
        }
    }
    return TRUE;
}

// Scales the source area into a temporary bitmap and hands that to BitBlt, which does the
// clipping, the depth conversion and the operation. Equal sizes go straight to BitBlt.
BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw, int sh, DWORD rop)
{
    if (sw == width && sh == height)
        return BitBlt(x, y, width, height, source, sx, sy, rop);
    if (!source || !source->m_target || width <= 0 || height <= 0 || sw <= 0 || sh <= 0)
        return FALSE;
    QPoint s = QPoint(sx, sy) + source->Offset();
    QImage part = source->m_target->copy(QRect(s, QSize(sw, sh)));
    // A temporary DC over the scaled pixels, with the source's depth and background colour.
    CDC scaled;
    scaled.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.Attach(CreateBitmapFromImage(
        part.scaled(width, height, Qt::IgnoreAspectRatio,
                    m_state.stretchMode == HALFTONE ? Qt::SmoothTransformation : Qt::FastTransformation),
        source->GetBitsPerPixel()));
    CBitmap* old = scaled.SelectObject(&bitmap);
    // BitBlt turns colour to monochrome by the background colour of the DC it reads, so the
    // temporary DC must carry the real source's.
    scaled.SetBkColor(source->GetBkColor());
    BOOL done = BitBlt(x, y, width, height, &scaled, 0, 0, rop);
    // The bitmap was declared after the DC and is destroyed before it, so it must be deselected
    // first.
    scaled.SelectObject(old);
    return done;
}

BOOL CDC::AlphaBlend(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw, int sh,
                     BLENDFUNCTION blend)
{
    if (!m_target || !source || !source->m_target || width <= 0 || height <= 0 || sw <= 0 || sh <= 0)
        return FALSE;
    QPoint s = QPoint(sx, sy) + source->Offset();
    // The source area must lie wholly inside the source, or nothing is drawn; BitBlt would copy
    // the part that exists.
    if (s.x() < 0 || s.y() < 0 || s.x() + sw > source->m_target->width() || s.y() + sh > source->m_target->height())
        return FALSE;
    const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    // The source is read in place, unless it is scaled or is the target itself.
    const QImage* from = source->m_target;
    QImage part;
    QPoint read = s;
    if (sw != width || sh != height || from == m_target) {
        part = from->copy(QRect(s, QSize(sw, sh)));
        if (sw != width || sh != height) {
            // Premultiplied pixels are scaled as such.
            if (perPixel)
                part.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
            part = part.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        from = &part;
        read = QPoint(0, 0);
    }
    const uint32_t constant = blend.SourceConstantAlpha;
    const QPoint d = QPoint(x, y) + Offset();
    const bool opaqueTarget = m_target->format() == QImage::Format_RGB32;
    for (const QRect& area : DrawArea(QRect(d, QSize(width, height))))
        for (int ty = area.top(); ty <= area.bottom(); ++ty) {
            auto* line = reinterpret_cast<QRgb*>(m_target->scanLine(ty));
            const auto* pixels = reinterpret_cast<const QRgb*>(from->constScanLine(read.y() + ty - d.y()));
            // Added to a target column, this gives the column of the source pixel in the image
            // being read.
            const int shift = read.x() - d.x();
            for (int tx = area.left(); tx <= area.right(); ++tx) {
                QRgb sp = pixels[tx + shift], dp = line[tx];
                if (perPixel && constant == 255) {
                    // The sums below for a pixel wholly covering or wholly clear.
                    if (qAlpha(sp) == 255) {
                        line[tx] = 0xFF000000 | sp;
                        continue;
                    }
                    // The whole pixel is tested, not just its alpha: a premultiplied pixel with
                    // alpha 0 but some colour still adds that colour in the sums below.
                    if (sp == 0) {
                        line[tx] = opaqueTarget ? 0xFF000000 | dp : dp;
                        continue;
                    }
                }
                // Premultiplied colours are only scaled by the constant, and the target is
                // weighted by what the source leaves. Red 128 with alpha 128 over red 100, at
                // constant 255, gives 128 + 100 * 127 / 255 = 177. Without per-pixel alpha, red
                // 200 over 100 at constant 128 gives 100 + 49 = 149.
                uint32_t sa = perPixel ? qAlpha(sp) * constant / 255 : constant;
                auto channel = [&](uint32_t sc, uint32_t dc) -> uint32_t {
                    uint32_t scaledSource = sc * constant / 255;
                    // A source colour above its own alpha can push the sum past 255. qRgba keeps
                    // only the low eight bits, so 300 would come out as 44 without the limit.
                    return std::min<uint32_t>(255, scaledSource + dc * (255 - sa) / 255);
                };
                uint32_t r = channel(qRed(sp), qRed(dp));
                uint32_t g = channel(qGreen(sp), qGreen(dp));
                uint32_t b = channel(qBlue(sp), qBlue(dp));
                uint32_t a = opaqueTarget ? 255 : std::min<uint32_t>(255, sa + qAlpha(dp) * (255 - sa) / 255);
                line[tx] = qRgba(r, g, b, a);
            }
        }
    return TRUE;
}

// Only the surface limits what can be read; the clip plays no part. A point outside it, or a DC
// without a target, gives CLR_INVALID.
COLORREF CDC::GetPixel(int x, int y) const
{
    QPoint p = QPoint(x, y) + Offset();
    if (!m_target || !m_target->rect().contains(p))
        return CLR_INVALID;
    return RgbToColor(m_target->pixel(p));
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    QPoint p = QPoint(x, y) + Offset();
    if (!m_target || !m_target->rect().contains(p))
        return CLR_INVALID;
    // The point already has the offset added, so it goes to FillDevice, which takes device
    // coordinates and keeps to the clip.
    FillDevice(QRect(p, QSize(1, 1)), color);
    return color;
}
