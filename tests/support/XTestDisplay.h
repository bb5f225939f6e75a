// Helpers for tests on a real X display (hall_xtest): real input through xdotool, screen pixels.
#pragma once

#include "tests/support/WinTestApp.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QWindow>

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

// True when the program runs on the private display of hall_xtest.
inline bool OnXDisplay()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Runs xdotool with the arguments on the test's display; true when it succeeded within 10 s.
//
// Started with posix_spawn, not QProcess: QProcess starts its child with a clone that shares this
// process's memory, which the thread sanitizer takes for a fork of this many-threaded process, after
// which it ends the process at its next new thread (the web engine's tests start threads late).
inline bool XDoTool(const QStringList& arguments)
{
    std::vector<std::string> texts{"xdotool"};
    for (const QString& argument : arguments)
        texts.push_back(argument.toStdString());
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    pid_t ended = 0;
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return false;
    }
    return ended == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
