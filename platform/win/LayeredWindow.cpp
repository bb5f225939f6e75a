// Layered windows: colour key, whole-window alpha and per-pixel alpha.
#include "WindowHost.h"

#include "DC.h"
#include "GdiHandles.h"
#include "Messaging.h"
#include "Wnd.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <xcb/xcb.h>

namespace {
// Shows windows with a key colour, one alpha for the whole window or alpha per pixel, also where
// the display does not blend windows itself. SetLayered and SetLayeredImage store the wish;
// PrepareLayeredShow takes a picture of what lies beneath if the window has to do the blending.
// PaintLayered draws that backdrop and the window's content over it, then ApplyKeyShape cuts
// hidden pixels out of the window's shape. The backdrop must be taken while the window is hidden,
// so both setters hide a visible window that has none, prepare it and show it again.
bool OnX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// A compositing manager owns the _NET_WM_CM_S0 selection; only then can X blend windows.
bool CompositorRunning()
{
    // The interface is null when Qt does not run on X11, and the answer is then no.
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // sizeof counts the closing zero, which is not part of an X name, hence the minus 1 below. The
    // 0 in the request lets the server create a missing atom; its selection then has no owner.
    const char name[] = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool running = owner && owner->owner != XCB_NONE;
    // xcb replies belong to the caller. owner may be null here, which free accepts.
    free(owner);
    free(atom);
    return running;
}

// The pixels that show: not the key colour, and not fully transparent.
QRegion ShapeOf(const QImage& shown, bool useKey, COLORREF key)
{
    const QRgb keyRgb = ColorToRgb(key) & 0xFFFFFF;
    const bool hasAlpha = shown.hasAlphaChannel();
    QRegion shape;
    // Each row gives one rectangle of height 1 per run of visible pixels: two hidden, three shown
    // and one hidden make a single rectangle at x = 2 of width 3.
    for (int y = 0; y < shown.height(); ++y) {
        // The rows are read as 32-bit pixels, so shown must be in such a format, as the picture
        // from PaintLayered is.
        const auto* line = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        int x = 0;
        while (x < shown.width()) {
            auto hidden = [&](int i) {
                return (useKey && (line[i] & 0xFFFFFF) == keyRgb) || (hasAlpha && qAlpha(line[i]) == 0);
            };
            while (x < shown.width() && hidden(x))
                ++x;
            const int start = x;
            while (x < shown.width() && !hidden(x))
                ++x;
            if (x > start)
                shape += QRect(start, y, x - start, 1);
        }
    }
    return shape;
}
}  // namespace

// A layered picture needs the window's own blending even under a compositor. A whole-window alpha
// needs it only below 255 and without a compositor. A colour key alone does not count, as the
// window's shape takes care of it.
bool CWindowHost::BlendsItself() const
{
    if (!isWindow())
        return false;
    if (!m_layeredImage.isNull())
        return true;
    return (m_layeredFlags & LWA_ALPHA) && m_layeredAlpha < 255 && !(OnX11() && CompositorRunning());
}

void CWindowHost::SetLayered(COLORREF key, BYTE alpha, DWORD flags)
{
    m_layeredFlags = flags & (LWA_COLORKEY | LWA_ALPHA);
    m_layeredKey = key;
    // Without LWA_ALPHA the given alpha is ignored and the window is opaque.
    m_layeredAlpha = (flags & LWA_ALPHA) ? alpha : 255;
    const bool compositor = OnX11() && CompositorRunning();
    // With a compositor the alpha goes to the window system. Otherwise the opacity must be full,
    // or it would fade what PaintLayered has already blended.
    if (isWindow())
        setWindowOpacity(compositor ? m_layeredAlpha / 255.0 : 1.0);
    // When the key goes, the shape cut for it must go too: back to the window's own region, or to
    // none.
    if (!(m_layeredFlags & LWA_COLORKEY) && !m_keyShape.isEmpty()) {
        m_keyShape = QRegion();
        if (OnX11())
            m_hasRegion ? setMask(m_region) : clearMask();
    }
    // Once a backdrop is held, further calls only repaint, so a fade in many steps hides the
    // window just once.
    if (isVisible() && BlendsItself() && m_backdrop.isNull()) {
        // The screen beneath is taken without the window on it.
        hide();
        PrepareLayeredShow();
        show();
    }
    update();
}

void CWindowHost::SetLayeredImage(const QImage& image, BYTE alpha, bool useKey, COLORREF key)
{
    m_layeredImage = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // LWA_ALPHA is not set for this alpha: with a picture BlendsItself is true for a top-level
    // window, and PaintLayered then uses m_layeredAlpha.
    m_layeredAlpha = alpha;
    m_layeredKey = key;
    m_layeredFlags = useKey ? LWA_COLORKEY : 0;
    if (isVisible() && m_backdrop.isNull()) {
        hide();
        PrepareLayeredShow();
        show();
    }
    update();
}

void CWindowHost::PrepareLayeredShow()
{
    if (!BlendsItself()) {
        // Dropping the old backdrop lets a later setter see that a new one has to be taken.
        m_backdrop = QImage();
        return;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect place = geometry();
    m_backdrop = screen ? screen->grabWindow(0, place.x(), place.y(), place.width(), place.height()).toImage()
                        : QImage();
    // Where the owner lies beneath, it is drawn as it looks now: the screen may still hold a
    // window that has just gone (a closed box) until the owner has painted that place again.
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (m_backdrop.isNull() || !owner || !owner->isVisible())
        return;
    const QRect ownerPlace(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    const QRect beneath = ownerPlace & place;
    if (beneath.isEmpty())
        return;
    // With the owner at (100, 100) and this window at (150, 120), the common part starts at (50,
    // 20) in the owner and lands at (0, 0) in the backdrop.
    const QPixmap now = owner->grab(beneath.translated(-ownerPlace.topLeft()));
    QPainter painter(&m_backdrop);
    painter.drawPixmap(beneath.topLeft() - place.topLeft(), now);
}

void CWindowHost::PaintLayered(QPainter& painter)
{
    // What the window itself shows: its picture, or its frame and client area.
    QImage shown(size(), QImage::Format_ARGB32_Premultiplied);
    if (!m_layeredImage.isNull()) {
        shown.fill(Qt::transparent);
        QPainter picture(&shown);
        picture.drawImage(0, 0, m_layeredImage);
    } else {
        QPainter picture(&shown);
        PaintNonClient(picture);
        picture.drawImage(m_client.topLeft(), m_buffer);
    }
    // What lies beneath is painted first; if no backdrop could be taken, black stands in for it.
    const bool blend = BlendsItself();
    if (blend && !m_backdrop.isNull())
        painter.drawImage(0, 0, m_backdrop);
    else if (blend)
        painter.fillRect(rect(), Qt::black);
    // The key colour is cleared in this copy only: ApplyKeyShape still has to find it in shown.
    QImage visible = shown;
    if (m_layeredFlags & LWA_COLORKEY) {
        // The key colour shows what is beneath.
        const QRgb keyRgb = ColorToRgb(m_layeredKey) & 0xFFFFFF;
        for (int y = 0; y < visible.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(visible.scanLine(y));
            for (int x = 0; x < visible.width(); ++x)
                if ((line[x] & 0xFFFFFF) == keyRgb && qAlpha(line[x]) == 255)
                    line[x] = 0;
        }
    }
    // When the window does not blend itself, a compositor may already apply the alpha, so it is
    // not applied again here.
    painter.setOpacity(blend ? m_layeredAlpha / 255.0 : 1.0);
    painter.drawImage(0, 0, visible);
    ApplyKeyShape(shown);
}

void CWindowHost::ApplyKeyShape(const QImage& shown)
{
    const bool keyed = (m_layeredFlags & LWA_COLORKEY) != 0;
    // With neither key nor picture there is nothing to cut out, and the window's shape is left
    // alone.
    if (!keyed && m_layeredImage.isNull())
        return;
    QRegion shape = ShapeOf(shown, keyed, m_layeredKey);
    // A region set on the window still limits the shape.
    if (m_hasRegion)
        shape &= m_region;
    // An unchanged shape ends here, so an ordinary repaint does not set the mask again.
    if (shape == m_keyShape)
        return;
    // A window with no visible pixel is cut down to one pixel rather than given an empty shape.
    m_keyShape = shape;
    // Only a real display can shape a window; the offscreen one keeps the hit test below.
    if (OnX11())
        setMask(shape.isEmpty() ? QRegion(0, 0, 1, 1) : shape);
}

BOOL UpdateLayeredWindow(HWND hwnd, CDC*, POINT* dstPoint, SIZE* size, CDC* src, POINT* srcPoint, COLORREF key,
                         BLENDFUNCTION* blend, DWORD flags)
{
    AssertUiThread("UpdateLayeredWindow");
    CWindowHost* host = CWindowHost::FromHwnd(hwnd);
    // Only a top-level window that already has WS_EX_LAYERED takes a picture.
    if (!host || !host->isWindow() || !(host->m_exStyle & WS_EX_LAYERED))
        return FALSE;
    // The window is moved and sized first, because the picture is cut to its size below. Whichever
    // of point and size is null keeps its present value.
    if (dstPoint || size) {
        const QRect now = host->geometry();
        host->MoveTo(dstPoint ? dstPoint->x : now.x(), dstPoint ? dstPoint->y : now.y(), size ? size->cx : now.width(),
                     size ? size->cy : now.height(), SWP_NOZORDER);
    }
    QImage* source = src ? src->GetImage() : nullptr;
    if (!source || source->isNull())
        return FALSE;
    const QPoint from = srcPoint ? QPoint(srcPoint->x, srcPoint->y) : QPoint();
    // Where the source is smaller than the window, copy fills the rest with zero pixels.
    QImage part = source->copy(QRect(from, host->size()));
    // A 32-bit picture with AC_SRC_ALPHA holds premultiplied alpha; otherwise it is opaque.
    if (blend && (blend->AlphaFormat & AC_SRC_ALPHA) && (flags & ULW_ALPHA))
        part.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    else
        part = part.convertToFormat(QImage::Format_RGB32);
    // The constant alpha counts only with ULW_ALPHA; otherwise the picture is shown at full
    // strength.
    const BYTE alpha = blend && (flags & ULW_ALPHA) ? blend->SourceConstantAlpha : 255;
    host->SetLayeredImage(part, alpha, (flags & ULW_COLORKEY) != 0, key);
    return TRUE;
}
