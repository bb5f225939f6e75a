// Start and end of the window layer, and the program's main window.
#include "WinApp.h"

#include "MessageBox.h"
#include "Messaging.h"
#include "WindowHost.h"

#include "foundation/base/MessageBoxHook.h"
#include "foundation/base/SystemUtil.h"

#include <QGuiApplication>
#include <QThread>
#include <string>
#include <xcb/xcb.h>

namespace {
CWnd* g_mainWnd = nullptr;
std::string g_appName = "Lobby";

void ShowFoundationMessage(const char* text, const char* caption)
{
    MessageBox(nullptr, text, caption, MB_OK | MB_ICONERROR);
}
}  // namespace

void FlushWindowsThroughTheConnection()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

void WinLayerInit()
{
    // Only the thread that owns the application object can run the windows.
    if (IsUiThread() || !QCoreApplication::instance() ||
        QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    StartMessaging();
    FollowQtFocus();
    SetMessageBoxHook(&ShowFoundationMessage);
    if (auto* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, [] { WinLayerShutdown(); });
}

void WinLayerShutdown()
{
    BeginMessagingShutdown();
}

void ReleaseMemoryOfDestroyedWindows()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    // Queued after the deletions the destroyed windows posted: it runs once they are done.
    QMetaObject::invokeMethod(
        application, [] { ReleaseFreedMemory(); }, Qt::QueuedConnection);
}

bool DisplayLost()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    return connection && xcb_connection_has_error(connection) != 0;
}

CWnd* AfxGetMainWnd()
{
    return g_mainWnd;
}

void AfxSetMainWnd(CWnd* wnd)
{
    g_mainWnd = wnd;
}

const char* AfxGetAppName()
{
    return g_appName.c_str();
}

void AfxSetAppName(const char* name)
{
    g_appName = name ? name : "";
}
