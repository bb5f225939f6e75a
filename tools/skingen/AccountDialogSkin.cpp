// The pictures of the account dialogs: the registration and recovery backgrounds with their labels.
#include "AccountDialogSkin.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// Draws the backgrounds of the registration and recovery dialogs: a vertical gradient and, on
// request, a heading with a line under it and right-aligned field labels. Both public functions
// start from Face and return it bare when withText is false; otherwise DrawHeading and DrawLabels
// paint over it. Label positions are fixed pixels, so moving a field of the form means changing
// its label's entry here too.
struct Label {
    const char8_t* text;
    int right, top;  // the label ends at right; top is the top of its box
};

QString Text(const char8_t* utf8)
{
    // u8 literals are char8_t in C++20, while fromUtf8 takes char; the bytes are the same.
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8));
}

QImage Face(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient fill(0, 0, 0, height);
    fill.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    fill.setColorAt(1, QColor(0xE8, 0xF1, 0xFC));
    // A new QImage is uninitialised, so the fill has to cover every pixel.
    painter.fillRect(image.rect(), fill);
    return image;
}

void DrawLabels(QImage& image, const Label* labels, int count, int boxHeight)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    // A size in pixels keeps the text in step with the fixed positions at any screen resolution.
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(QColor(0x33, 0x4A, 0x66));
    // With right 130, top 50 and height 23 the box covers x 0 to 129 and y 50 to 72, and the text
    // ends at its right edge.
    for (int i = 0; i < count; ++i)
        painter.drawText(QRect(0, labels[i].top, labels[i].right, boxHeight), Qt::AlignRight | Qt::AlignVCenter,
                         Text(labels[i].text));
}

void DrawHeading(QImage& image, const QString& text)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x1E, 0x5B, 0xA6));
    painter.drawText(QRect(24, 10, image.width() - 48, 24), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.setPen(QColor(0xC8, 0xD8, 0xEC));
    // The heading's box ends at y 34, so the line runs just below it.
    painter.drawLine(24, 38, image.width() - 24, 38);
}

}  // namespace

// The boxes of the form sit at client y; the content starts 30 pixels lower and 3 to the right.
QImage RegisterBackground(bool withText)
{
    QImage image = Face(510, 632);
    if (!withText)
        return image;
    constexpr Label kLabels[] = {
        {u8"用户名：", 130, 50},    {u8"昵称：", 130, 90},      {u8"密码：", 130, 133},     {u8"确认密码：", 130, 173},
        {u8"密保问题：", 130, 216}, {u8"密保答案：", 130, 254}, {u8"性别：", 130, 297},     {u8"玩家形象：", 130, 341},
        {u8"推荐人ID：", 130, 428}, {u8"真实姓名：", 130, 470}, {u8"身份证号：", 130, 514}, {u8"验证码：", 130, 556},
    };
    DrawHeading(image, Text(u8"填写注册信息"));
    DrawLabels(image, kLabels, static_cast<int>(std::size(kLabels)), 23);
    return image;
}

QImage RecoveryBackground(int step, bool withText)
{
    QImage image = Face(496, 243);
    if (!withText)
        return image;
    constexpr Label kStep1[] = {{u8"用户名：", 175, 61}, {u8"验证码：", 175, 115}};
    constexpr Label kStep2[] = {
        {u8"密保问题：", 130, 59}, {u8"密保答案：", 130, 96}, {u8"新密码：", 130, 137}, {u8"确认新密码：", 130, 179}};
    // Any step other than 1 gets the second picture.
    if (step == 1) {
        DrawHeading(image, Text(u8"第一步：输入您的用户名"));
        // The counts here and below are written by hand and must follow the tables' sizes.
        DrawLabels(image, kStep1, 2, 22);
    } else {
        DrawHeading(image, Text(u8"第二步：回答密保问题，设置新密码"));
        DrawLabels(image, kStep2, 4, 22);
    }
    return image;
}
