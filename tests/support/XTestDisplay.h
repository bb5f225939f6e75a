// Helpers for tests on a real X display (hall_xtest): real input through xdotool, screen pixels.
#pragma once

#include "tools/testkit/WinTestApp.h"
#include "tools/testkit/Xdotool.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QWindow>

#include <string>

// True when the program runs on the private display of hall_xtest.
inline bool OnXDisplay()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Runs xdotool with the arguments on the test's display; true when it succeeded within 10 s.
inline bool XDoTool(const QStringList& arguments)
{
    std::string words;
    for (const QString& argument : arguments)
        words += " '" + argument.toStdString() + "'";
    return RunXdotool(words, 10);
}

// A real click of the left button at a screen position; events are pumped until it arrived.
inline bool XClickAt(int x, int y)
{
    if (!XDoTool({"mousemove", "--sync", QString::number(x), QString::number(y)}))
        return false;
    if (!XDoTool({"click", "1"}))
        return false;
    PumpFor(300);
    return true;
}

// The colour on screen at a position (what the X server shows, window manager included).
inline QRgb ScreenPixel(int x, int y)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, x, y, 1, 1).toImage().pixel(0, 0) & 0xFFFFFF;
}

// Waits until the widget's native window is shown on the display.
inline bool WaitExposed(QWidget* widget)
{
    return PumpUntil([&] { return widget->windowHandle() && widget->windowHandle()->isExposed(); });
}
