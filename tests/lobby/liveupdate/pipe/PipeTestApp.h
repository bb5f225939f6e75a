// The Qt application and event pumping of the pipe tests.
#pragma once

#include "platform/win/WinApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <functional>

// One QApplication for the program (offscreen platform), made on the main thread.
inline void EnsurePipeTestApp()
{
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "pipe_test";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
    WinLayerInit();
}

// Runs the UI thread's events until done() or about ms milliseconds; done()'s last answer.
inline bool PumpUntil(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline void PumpFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
