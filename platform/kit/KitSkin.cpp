// The skin the kit's windows are framed with: the folder of its pieces and the frame painter.
#include "KitSkin.h"

#include "foundation/base/SystemUtil.h"
#include "foundation/util/PathUtil.h"
#include "platform/win/PictureFile.h"

#include <QFont>
#include <QPainter>

namespace {

// Loads eight bitmap pieces from one process-wide skin folder and uses them to draw and shape
// windows. The folder is read only when a frame loads, so a change reaches frames loaded later,
// not those already holding pieces. Margins, painting and shape work from the same pieces, and
// without them fall back to zero margins, a plain fill and a full rectangle.
std::string g_skinFolder;

constexpr QRgb kKeyColor = 0xFFFF00FF;
const QColor kCaptionText(255, 255, 255);
const QColor kCaptionOutline(0xFF, 0x89, 0x01);
const QColor kContentColor(0xF4, 0xF8, 0xFD);

// Collects the key-coloured pixels one by one, shifted by atX and atY into window coordinates. The
// OR forces full alpha, so only red, green and blue decide the match.
QRegion KeyedOut(const QImage& piece, int atX, int atY)
{
    QRegion region;
    for (int y = 0; y < piece.height(); ++y)
        for (int x = 0; x < piece.width(); ++x)
            if ((piece.pixel(x, y) | 0xFF000000) == kKeyColor)
                region += QRect(atX + x, atY + y, 1, 1);
    return region;
}

}  // namespace

void SetKitSkinFolder(const std::string& folder)
{
    g_skinFolder = folder;
}

std::string KitSkinFolder()
{
    std::string folder = g_skinFolder.empty() ? GetModulePath() + "resource/" : NativePath(g_skinFolder);
    // Piece names are appended directly to the result, so a folder set without its final slash
    // gets one here.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

bool CKitFrame::Load()
{
    // Indexed by Piece, so the order must match the enum: index 3 is kB1 and "b1". There is no
    // centre piece; Paint fills that area with a colour.
    static const char* const kNames[kPieceCount] = {"a1", "a2", "a3", "b1", "b3", "c1", "c2", "c3"};
    const std::string folder = KitSkinFolder();
    m_loaded = true;
    for (int i = 0; i < kPieceCount; ++i) {
        m_pieces[i] =
            ReadPictureFile(FindPathNoCase(folder + kNames[i] + ".bmp")).convertToFormat(QImage::Format_RGB32);
        m_loaded = m_loaded && !m_pieces[i].isNull();
    }
    // One missing piece drops all eight, so a frame is never drawn from a partial set and a failed
    // reload keeps no old pieces.
    if (!m_loaded)
        for (QImage& piece : m_pieces)
            piece = QImage();
    return m_loaded;
}

int CKitFrame::Left() const
{
    return m_loaded ? m_pieces[kB1].width() : 0;
}

int CKitFrame::Top() const
{
    return m_loaded ? m_pieces[kA2].height() : 0;
}

int CKitFrame::Right() const
{
    return m_loaded ? m_pieces[kB3].width() : 0;
}

int CKitFrame::Bottom() const
{
    return m_loaded ? m_pieces[kC2].height() : 0;
}

QRect CKitFrame::CaptionBand(int width) const
{
    if (!m_loaded)
        return QRect();
    // With corners 30 and 40 wide, a window 300 wide has its band from x 30, 230 wide.
    return QRect(m_pieces[kA1].width(), 0, width - m_pieces[kA1].width() - m_pieces[kA3].width(),
                 m_pieces[kA2].height());
}

void CKitFrame::Paint(QPainter& painter, int w, int h, const QString& title) const
{
    painter.fillRect(QRect(0, 0, w, h), kContentColor);
    if (!m_loaded)
        return;
    const QImage* p = m_pieces;
    // Edges first, tiled between the corners; the corners on top.
    painter.drawTiledPixmap(QRect(p[kA1].width(), 0, w - p[kA1].width() - p[kA3].width(), p[kA2].height()),
                            QPixmap::fromImage(p[kA2]));
    painter.drawTiledPixmap(
        QRect(p[kC1].width(), h - p[kC2].height(), w - p[kC1].width() - p[kC3].width(), p[kC2].height()),
        QPixmap::fromImage(p[kC2]));
    painter.drawTiledPixmap(QRect(0, p[kA1].height(), p[kB1].width(), h - p[kA1].height() - p[kC1].height()),
                            QPixmap::fromImage(p[kB1]));
    painter.drawTiledPixmap(
        QRect(w - p[kB3].width(), p[kA3].height(), p[kB3].width(), h - p[kA3].height() - p[kC3].height()),
        QPixmap::fromImage(p[kB3]));
    painter.drawImage(0, 0, p[kA1]);
    painter.drawImage(w - p[kA3].width(), 0, p[kA3]);
    painter.drawImage(0, h - p[kC1].height(), p[kC1]);
    painter.drawImage(w - p[kC3].width(), h - p[kC3].height(), p[kC3]);
    // The caption: white with an outline, as the program's skinned dialogs draw it.
    QFont font(QStringLiteral("SimSun"));
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    // The text area ends 24 pixels before the right corner, 3 short of CKitWindow's close box. The
    // max keeps a narrow window from giving a negative width.
    const QRect text(27, 8, std::max(0, w - 27 - p[kA3].width() - 24), 20);
    painter.setPen(kCaptionOutline);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx || dy)
                painter.drawText(text.translated(dx, dy), Qt::AlignLeft | Qt::AlignTop, title);
    painter.setPen(kCaptionText);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop, title);
}

QRegion CKitFrame::Shape(int w, int h) const
{
    QRegion shape(0, 0, w, h);
    if (!m_loaded)
        return shape;
    // The corner offsets must equal those in Paint, or the cut-outs would miss the key-coloured
    // pixels drawn there.
    shape -= KeyedOut(m_pieces[kA1], 0, 0);
    shape -= KeyedOut(m_pieces[kA3], w - m_pieces[kA3].width(), 0);
    shape -= KeyedOut(m_pieces[kC1], 0, h - m_pieces[kC1].height());
    shape -= KeyedOut(m_pieces[kC3], w - m_pieces[kC3].width(), h - m_pieces[kC3].height());
    return shape;
}
