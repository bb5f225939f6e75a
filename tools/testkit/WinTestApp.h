// The Qt application, a message-recording window and event helpers for tests on the window layer.
#pragma once

#include "platform/win/WinApp.h"
#include "platform/win/Wnd.h"
#include "tools/testkit/EventDeadline.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

// One QApplication for the test program, made on the main thread: offscreen, or xcb when the test
// runs under hall_xtest (its wrapper sets QT_QPA_PLATFORM=xcb and DISPLAY).
inline void EnsureWinApp()
{
    static QApplication* app = [] {
        if (qgetenv("QT_QPA_PLATFORM") != "xcb")
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "hall_test";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
    WinLayerInit();
}

// Runs the UI thread's events until done() or about ms milliseconds (an EventDeadline); done()'s
// last answer.
inline bool PumpUntil(const std::function<bool()>& done, int ms = kEventDeadlineMs)
{
    EventDeadline deadline(ms);
    while (!done()) {
        if (deadline.Passed())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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

// A window that records every message it gets; a handler may answer some of them.
class CRecorderWnd : public CWnd {
public:
    struct Entry {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    using Handler = std::function<std::optional<LRESULT>(UINT, WPARAM, LPARAM)>;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        log.push_back({message, wParam, lParam});
        if (handler)
            if (auto result = handler(message, wParam, lParam))
                return *result;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void PostNcDestroy() override { ++postNcDestroyCalls; }

    // The messages of the log that are among the given ones, in order.
    std::vector<Entry> Only(std::initializer_list<UINT> messages) const
    {
        std::vector<Entry> out;
        for (const Entry& e : log)
            for (UINT m : messages)
                if (e.message == m)
                    out.push_back(e);
        return out;
    }
    size_t Count(UINT message) const { return Only({message}).size(); }

    bool CreateChild(CWnd* parent, int id, const RECT& rect, DWORD extra = WS_VISIBLE)
    {
        return Create(nullptr, "", WS_CHILD | extra, rect, parent, static_cast<UINT>(id)) != FALSE;
    }
    bool CreateTop(const RECT& rect, DWORD extra = 0)
    {
        return CreateEx(0, nullptr, "", WS_POPUP | extra, rect, nullptr, 0) != FALSE;
    }

    std::vector<Entry> log;
    Handler handler;
    int postNcDestroyCalls = 0;
};

class WinTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureWinApp(); }
};

// Sends a mouse event to a widget at a client position, as the platform would.
inline void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint pos,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, modifiers,
                      QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(widget, &event);
}
