// Helpers for tests on a real X display (hall_xtest): real input through xdotool, screen pixels.
#pragma once

#include "tests/support/WinTestApp.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QWindow>

#include <cstdlib>
#include <string>

// True when the program runs on the private display of hall_xtest.
inline bool OnXDisplay()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Runs xdotool with the arguments on the test's display; true when it succeeded within 10 s.
//
// Through the shell, as the lobby tests' XdoTool does, not QProcess: QProcess starts its child with
// a clone that shares this process's memory, which the thread sanitizer takes for a fork of this
// many-threaded process, after which it ends the process at its next new thread (the web engine's
// tests start threads late). The shell is started with posix_spawn, which it does not take so.
inline bool XDoTool(const QStringList& arguments)
{
    std::string command = "timeout 10 xdotool";
    for (const QString& argument : arguments)
        command += " '" + argument.toStdString() + "'";
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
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
