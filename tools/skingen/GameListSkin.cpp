// The game list's pictures of the default skin: the panel's title band, tree icons and buttons.
#include "GameListSkin.h"

#include "platform/art/BmpFile.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <vector>

namespace {

// Draws three pictures with Qt painters in memory and writes them into the resource folder. The
// title band carries real transparency and is saved as a PNG, while the tree images and buttons
// are strips of equal cells laid on a key colour and go out as 24-bit bitmaps. The entry function
// at the end draws and saves them one after another and joins the results. Strip cells are found
// by index times cell width, so the order of the cells is part of the format.
constexpr QRgb kKey = 0xFFFF00FF;
constexpr int kPanelWidth = 362;  // the main window's left pane
constexpr int kBandHeight = 28;

// Alpha is masked off here, so a transparent pixel (0x00000000) would come out black. Images
// passed in must therefore be filled with the key colour first, which becomes 0xFF00FF. Rows are
// packed from the top down without padding.
bool WriteBmp(const std::string& path, const QImage& image)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels[static_cast<size_t>(y) * image.width() + x] = image.pixel(x, y) & 0xFFFFFF;
    return WriteBmp24(path, image.width(), image.height(), pixels);
}

QFont SmallFont(int pixels, bool bold)
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    // A size in pixels keeps the text the same height at any screen resolution, so it still fits
    // the fixed cells.
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyleStrategy(QFont::NoAntialias);  // no blending into the key colour
    return font;
}

// The title band: a light gradient with a rounded top and a darker foot line; the panel draws the
// online count on it.
QImage TitleBand()
{
    QImage image(kPanelWidth, kBandHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, kBandHeight);
    fill.setColorAt(0, QColor(0xF4, 0xF9, 0xFF));
    fill.setColorAt(1, QColor(0xC6, 0xDD, 0xF7));
    QPainterPath shape;
    // The shape is 34 high in a 28-high image, so its lower rounded corners start below the clip
    // and only the top looks rounded. The half-pixel offset centres the one-pixel outline on whole
    // pixels.
    shape.addRoundedRect(QRectF(0.5, 0.5, kPanelWidth - 1, kBandHeight + 6), 5, 5);
    painter.setClipRect(0, 0, kPanelWidth, kBandHeight);
    painter.fillPath(shape, fill);
    painter.setPen(QColor(0x88, 0xB4, 0xE6));
    painter.drawPath(shape);
    painter.fillRect(0, kBandHeight - 1, kPanelWidth, 1, QColor(0x01, 0x6C, 0xCC));
    return image;
}

// 16 x 16 tree images: 0 none, 1 expanded, 2 collapsed, 3 game group, 4 room, 5 match.
QImage TreeImages()
{
    QImage image(16 * 6, 16, QImage::Format_ARGB32);
    image.fill(kKey);
    // Antialiasing stays off here, since softened edges would mix with the key colour and no
    // longer match it.
    QPainter painter(&image);
    const QColor frame(0x5B, 0x86, 0xB8), sign(0x1E, 0x4E, 0x8C);
    for (int n : {1, 2}) {
        const int x = 16 * n;
        painter.fillRect(x + 3, 3, 9, 9, Qt::white);
        painter.setPen(frame);
        painter.drawRect(x + 3, 3, 9, 9);
        painter.fillRect(x + 5, 7, 5, 1, sign);
        // The upright turns the minus into a plus: for image 2, x is 32, so it fills column 39 in
        // rows 5 to 9 and crosses the bar at row 7.
        if (n == 2)
            painter.fillRect(x + 7, 5, 1, 5, sign);
    }
    // A folder.
    painter.setPen(QColor(0xB0, 0x7A, 0x12));
    painter.setBrush(QColor(0xF6, 0xC4, 0x4E));
    painter.drawRect(48 + 1, 4, 13, 9);
    painter.drawRect(48 + 1, 2, 6, 2);
    // A card table.
    painter.setPen(QColor(0x1D, 0x6B, 0x34));
    painter.setBrush(QColor(0x3C, 0xA8, 0x5A));
    painter.drawEllipse(64 + 1, 3, 13, 9);
    painter.fillRect(64 + 7, 12, 2, 3, QColor(0x6B, 0x4A, 0x24));
    // A cup.
    painter.setPen(QColor(0xB0, 0x5A, 0x08));
    painter.setBrush(QColor(0xFF, 0xB0, 0x2E));
    painter.drawRect(80 + 4, 2, 7, 7);
    painter.drawLine(80 + 2, 3, 80 + 3, 6);
    painter.drawLine(80 + 13, 3, 80 + 12, 6);
    painter.fillRect(80 + 7, 10, 2, 3, QColor(0xB0, 0x5A, 0x08));
    painter.fillRect(80 + 4, 13, 8, 2, QColor(0xB0, 0x5A, 0x08));
    return image;
}

// 36 x 17 buttons by kind: 1 sign up, 2 enter, 3 signed up, 6 under way, 7 ended (0, 4, 5 empty).
QImage Buttons(bool withText)
{
    // The kind is also the cell's index in the strip, so the table's order doesn't matter and
    // kinds without an entry stay key-coloured.
    struct Face {
        int kind;
        QColor top, bottom, border;
        const char8_t* text;
    };
    const Face faces[] = {
        {1, QColor(0x4C, 0xA3, 0xF0), QColor(0x1F, 0x6C, 0xC4), QColor(0x16, 0x4A, 0x86), u8"报名"},
        {2, QColor(0x5C, 0xC8, 0x6E), QColor(0x2A, 0x8C, 0x3E), QColor(0x1D, 0x63, 0x2B), u8"进入"},
        {3, QColor(0xFF, 0xB3, 0x4A), QColor(0xE0, 0x7A, 0x10), QColor(0xA0, 0x56, 0x08), u8"已报"},
        {6, QColor(0xF2, 0x6B, 0x5B), QColor(0xC6, 0x35, 0x2A), QColor(0x8C, 0x22, 0x1A), u8"进行"},
        {7, QColor(0xC4, 0xCA, 0xD2), QColor(0x98, 0xA0, 0xAA), QColor(0x74, 0x7C, 0x86), u8"结束"},
    };
    QImage image(36 * 8, 17, QImage::Format_ARGB32);
    image.fill(kKey);
    QPainter painter(&image);
    for (const Face& face : faces) {
        // Kind 6 starts at 216 and its face covers columns 218 to 249, leaving two key-coloured
        // columns on each side and one row above and below.
        const QRect cell(36 * face.kind + 2, 1, 32, 15);
        QLinearGradient fill(0, cell.top(), 0, cell.bottom());
        fill.setColorAt(0, face.top);
        fill.setColorAt(1, face.bottom);
        painter.fillRect(cell, fill);
        painter.setPen(face.border);
        // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's size, so it
        // is shrunk to stay on the face.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        if (withText) {
            painter.setFont(SmallFont(11, false));
            painter.setPen(Qt::white);
            painter.drawText(cell, Qt::AlignCenter, QString::fromUtf8(reinterpret_cast<const char*>(face.text)));
        }
    }
    return image;
}

}  // namespace

bool WriteGameListSkin(const std::string& resourceFolder)
{
    // Qt needs a GUI application object for fonts. With none, or only a core application, the
    // buttons are drawn without captions.
    const bool withText = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    const bool band = TitleBand().save(QString::fromStdString(resourceFolder + "gamelist.png"), "PNG");
    const bool tree = WriteBmp(resourceFolder + "treenode.bmp", TreeImages());
    const bool buttons = WriteBmp(resourceFolder + "gamelistbutton.bmp", Buttons(withText));
    // The results are joined only after all three attempts, so one failure doesn't stop the other
    // pictures, and false can still leave some of them written.
    return band && tree && buttons;
}
