// A dialog's window shot on the test display into the build's shots folder (SHOTS_DIR), and what
// a test reads of it: the picture inside one of its controls, the ink there.
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win/Wnd.h"
#include "tools/fixtures/WinTestApp.h"

inline QImage GrabWindow(CWnd* window)
{
    return QGuiApplication::primaryScreen()->grabWindow(window->GetWidget()->window()->winId()).toImage();
}

// The window once the display shows it painted (two grabs alike, not black in the middle), saved;
// the picture.
inline QImage Shot(CWnd* window, const std::string& name)
{
    QImage shot;
    PumpUntil([&] {
        PumpFor(200);
        const QImage next = GrabWindow(window);
        const bool settled = next == shot && qGray(next.pixel(next.width() / 2, next.height() / 2)) > 0;
        shot = next;
        return settled;
    });
    std::filesystem::create_directories(SHOTS_DIR);
    EXPECT_FALSE(shot.isNull()) << name;
    EXPECT_TRUE(shot.save(QString::fromStdString(std::string(SHOTS_DIR) + "/" + name))) << name;
    return shot;
}

// The part of the window's shot that a control covers, less a margin on each side (its frame).
inline QImage ControlPicture(const QImage& shot, CWnd* window, CWnd* control, int margin = 3)
{
    if (!control)
        return QImage();
    CRect inner;
    const QPoint origin = window->GetWidget()->window()->mapToGlobal(QPoint(0, 0));
    control->GetWindowRect(&inner);
    return shot.copy(inner.left - origin.x() + margin, inner.top - origin.y() + margin, inner.Width() - 2 * margin,
                     inner.Height() - 2 * margin);
}
inline QImage ControlPicture(const QImage& shot, CWnd* window, int id, int margin = 3)
{
    return ControlPicture(shot, window, window->GetDlgItem(id), margin);
}

// The dark pixels of a picture, darker than the grey given: text, or a password's dots, on a light
// ground (a locked box's grey text needs a lighter limit).
inline int Ink(const QImage& picture, int below = 110)
{
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ink += qGray(picture.pixel(x, y)) < below;
    return ink;
}

// The pixels of a picture near a colour (each channel within the tolerance).
inline int PixelsNear(const QImage& picture, QRgb colour, int tolerance = 24)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            count += std::abs(qRed(p) - qRed(colour)) <= tolerance &&
                std::abs(qGreen(p) - qGreen(colour)) <= tolerance && std::abs(qBlue(p) - qBlue(colour)) <= tolerance;
        }
    return count;
}

// The coloured pixels of a picture (a channel far from another): pictures, coloured text.
inline int Colourful(const QImage& picture)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            count += std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 80;
        }
    return count;
}

// The light neutral greys of a picture (not white): a scroll bar's face and its arrows, which a
// drop-down list's field never shows (its own button is in the skin's blues).
inline int LightGreys(const QImage& picture)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            count += qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) >= 150 && qRed(p) < 250;
        }
    return count;
}

// The right end of a drop-down list's field, where its button is.
inline QImage ButtonEnd(const QImage& field, int width = 20)
{
    return field.copy(field.width() - width, 0, width, field.height());
}
