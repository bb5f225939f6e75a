// The room window's pictures of the default skin: its title band, buttons, signal, chat bar and loading picture.
#include "RoomWindowSkin.h"

#include "platform/art/BmpFile.h"
#include "GifFile.h"

#include <QFont>
#include <QImage>
#include <QFontMetrics>
#include <QPainter>
#include <QtMath>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr int kTitleHeight = 30;
constexpr QRgb kLoadingKey = 0xFFECE9D8;  // RGB(236, 233, 216), left out by the loading window

QString Text(const char8_t* utf8)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8));
}

QFont Font(int pixels, bool bold)
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QImage Filled(int width, int height, QRgb fill)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

// Files are written whole or not at all; false when one cannot be.
class CFiles {
public:
    explicit CFiles(std::string folder) : m_folder(std::move(folder)) {}
    bool ok() const { return m_ok; }

    void Png(const std::string& name, const QImage& image)
    {
        m_ok = image.save(QString::fromStdString(Prepare(name)), "PNG") && m_ok;
    }
    // 24 bits: pixels left out must be the key colour.
    void Bmp(const std::string& name, const QImage& image)
    {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                pixels.push_back(image.pixel(x, y) & 0xFFFFFF);
        m_ok = WriteBmp24(Prepare(name), image.width(), image.height(), pixels) && m_ok;
    }
    void Bytes(const std::string& name, const QByteArray& bytes)
    {
        std::ofstream out(Prepare(name), std::ios::binary | std::ios::trunc);
        m_ok = !bytes.isEmpty() && out.write(bytes.constData(), bytes.size()).good() && m_ok;
    }

private:
    std::string Prepare(const std::string& name)
    {
        const std::filesystem::path path = std::filesystem::path(m_folder) / name;
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        return path.string();
    }
    std::string m_folder;
    bool m_ok = true;
};

// The title band: a light gradient with a line at its foot.
QRgb TitleRow(int y)
{
    const double t = y / double(kTitleHeight - 2);
    return y == kTitleHeight - 1 ? qRgb(136, 201, 254) : qRgb(int(250 - 28 * t), int(252 - 20 * t), 255);
}

QImage TitleTile()
{
    QImage image = Filled(8, kTitleHeight, 0);
    for (int y = 0; y < kTitleHeight; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, TitleRow(y));
    return image;
}

// The room's buttons are copied as they are onto the band, 3 pixels from its top: their corners
// carry the band's own rows, so the rounded faces sit on it without a rim.
QImage OnTitleBand(const QImage& strip)
{
    constexpr int top = 3;
    QImage image = Filled(strip.width(), strip.height(), 0);
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
            image.setPixel(x, y, TitleRow(top + y));
    QPainter(&image).drawImage(0, 0, strip);
    return image;
}

QImage Arrow()
{
    QImage image = Filled(8, 12, 0);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1E, 0x6F, 0xD0));
    p.drawPolygon(QPolygonF({{1, 1}, {7, 6}, {1, 11}}));
    return image;
}

// Four cells: normal, hovered, pressed, disabled; a rounded face with the caption. A caption
// wider than the face less its rounded edges is drawn in a smaller size, so that it shows whole.
QImage ButtonStrip(int width, int height, const QString& caption, QRgb ground, int textPixels)
{
    QImage image = Filled(width * 4, height, ground);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int room = width - 2 * 3;  // each side: the frame and two pixels clear of it
    QFont font = Font(textPixels, false);
    while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(caption) > room)
        font.setPixelSize(font.pixelSize() - 1);
    p.setFont(font);
    const QColor tops[4] = {QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xF6, 0xDA), QColor(0xD6, 0xE6, 0xF8),
                            QColor(0xEE, 0xEE, 0xEE)};
    const QColor bottoms[4] = {QColor(0xD8, 0xE8, 0xFA), QColor(0xFF, 0xDC, 0x8A), QColor(0xB8, 0xD2, 0xF0),
                               QColor(0xDA, 0xDA, 0xDA)};
    for (int s = 0; s < 4; ++s) {
        QLinearGradient fill(0, 0, 0, height);
        fill.setColorAt(0, tops[s]);
        fill.setColorAt(1, bottoms[s]);
        p.setBrush(fill);
        p.setPen(QColor(s == 3 ? 0xB0B0B0 : 0x6E9BD0));
        p.drawRoundedRect(QRectF(s * width + 0.5, 0.5, width - 1, height - 1), 3, 3);
        p.setPen(QColor(s == 3 ? 0x9A9A9A : 0x17477F));
        const int shift = s == 2 ? 1 : 0;
        p.drawText(QRect(s * width + shift, shift, width, height), Qt::AlignCenter, caption);
    }
    return image;
}

// Five cells of signal bars: none to all four lit.
QImage SignalStrip()
{
    constexpr int cell = 22, height = 16;
    QImage image = Filled(cell * 5, height, 0);
    QPainter p(&image);
    for (int level = 0; level < 5; ++level)
        for (int bar = 0; bar < 4; ++bar) {
            const int barHeight = 4 + bar * 3;
            const QRect rect(level * cell + 3 + bar * 5, height - 1 - barHeight, 3, barHeight);
            p.fillRect(rect, bar < level ? QColor(0x2E, 0xB8, 0x4E) : QColor(0xFF, 0xFF, 0xFF, 150));
            p.setPen(QColor(0x3A, 0x6A, 0x9A));
            p.drawRect(rect.adjusted(0, 0, -1, -1));
        }
    return image;
}

// The chat bar's ground: the option row on a light band, the input's white field below.
QImage ChatBarGround()
{
    constexpr int width = 275, height = 52;
    QImage image = Filled(width, height, qRgb(0xEA, 0xF3, 0xFD));
    QPainter p(&image);
    p.fillRect(0, 0, width, 24, QColor(0xD9, 0xE9, 0xFB));
    p.fillRect(0, 24, width, 1, QColor(0xA9, 0xCB, 0xF0));
    p.fillRect(5, 29, 227, 19, Qt::white);
    p.setPen(QColor(0x7F, 0xA9, 0xD8));
    p.drawRect(5, 29, 226, 18);
    return image;
}

QImage LoadingFrame(int frame)
{
    constexpr int width = 190, height = 44, dots = 8;
    QImage image = Filled(width, height, kLoadingKey);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, width, height), QColor(0xFF, 0xFF, 0xFF));
    p.setPen(QColor(0x55, 0xB3, 0xFD));
    p.drawRect(0, 0, width - 1, height - 1);
    for (int i = 0; i < dots; ++i) {
        const double angle = 2 * M_PI * i / dots;
        const int age = (frame - i + dots) % dots;  // 0 for the newest dot
        const QColor colour = QColor::fromHsv(210, 40 + (dots - age) * 26, 255 - age * 12);
        p.fillRect(QRect(int(22 + 11 * std::cos(angle)) - 2, int(22 + 11 * std::sin(angle)) - 2, 5, 5), colour);
    }
    p.setPen(QColor(0x17, 0x47, 0x7F));
    p.setFont(Font(14, false));
    p.drawText(QRect(44, 0, width - 48, height), Qt::AlignVCenter | Qt::AlignLeft, Text(u8"正在进入房间…"));
    return image;
}

}  // namespace

QByteArray LoadingGif()
{
    std::vector<GifFrame> frames;
    for (int frame = 0; frame < 8; ++frame)
        frames.push_back({LoadingFrame(frame), 10});
    return MakeAnimatedGif(frames);
}

bool WriteRoomWindowSkin(const std::string& resourceFolder)
{
    CFiles files(resourceFolder);
    files.Bmp("room_a1.bmp", TitleTile());
    files.Png("Room/arrow.png", Arrow());
    struct Button {
        const char* name;
        const char8_t* caption;
    };
    const Button roomButtons[] = {
        {"quitroom", u8"退出房间"},   {"flowerexchange", u8"鲜花兑换"}, {"bless", u8"送祝福"},
        {"roomoption", u8"房间设置"}, {"owntable", u8"我的桌子"},       {"findplayer", u8"查找玩家"},
        {"findseat", u8"快速找座"},
    };
    for (const Button& button : roomButtons)
        files.Bmp(std::string("Room/btn_") + button.name + ".bmp",
                  OnTitleBand(ButtonStrip(64, 23, Text(button.caption), 0, 12)));
    files.Png("i_roomsignal.png", SignalStrip());
    files.Png("ChatOption/bkgnd.png", ChatBarGround());
    struct BarButton {
        const char* name;
        const char8_t* caption;
        int width, height;
    };
    const BarButton barButtons[] = {
        {"enter", u8"发送", 32, 19},         {"clr", u8"颜色", 51, 20},  {"clear", u8"清屏", 51, 20},
        {"bs", u8"大喇叭", 36, 20},          {"ss", u8"小喇叭", 36, 20}, {"shield", u8"屏蔽", 51, 20},
        {"notshield", u8"取消屏蔽", 75, 20},
    };
    for (const BarButton& button : barButtons)
        files.Png(std::string("ChatOption/btn_") + button.name + ".png",
                  ButtonStrip(button.width, button.height, Text(button.caption), 0, 11));
    files.Bytes("EnterRoom/loading.gif", LoadingGif());
    return files.ok();
}
