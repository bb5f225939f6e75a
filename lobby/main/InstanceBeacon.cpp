// The running lobby's answer to a later lobby of the same user: a local pipe that, when a later
// lobby knocks on it, brings the running lobby's windows forward.
#include "InstanceBeacon.h"

#include "platform/ipc/LocalPipeConnect.h"
#include "platform/ipc/LockFile.h"
#include "platform/ipc/PeerCredentials.h"
#include "platform/win/WinApp.h"
#include "platform/win/Wnd.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const char kBeaconName[] = "Lobby.Beacon";

}  // namespace

CInstanceBeacon::CInstanceBeacon() = default;

CInstanceBeacon::~CInstanceBeacon()
{
    Close();
}

bool CInstanceBeacon::Open(std::function<void()> onKnock)
{
    Close();
    int error = 0;
    if (!m_listener.Open(kBeaconName, &error))
        return false;
    m_fd = m_listener.TakeSocket();
    m_onKnock = std::move(onKnock);
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { TakeKnocks(); });
    return true;
}

void CInstanceBeacon::Close()
{
    m_notifier.reset();
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_listener.Close();
}

// A knock is the connection itself: it is closed at once, nothing is read from it.
void CInstanceBeacon::TakeKnocks()
{
    bool knocked = false;
    for (int peer; (peer = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        PeerCredentials who;
        knocked = knocked || (ReadPeerCredentials(peer, &who) && IsPeerUserAccepted(who.uid));
        close(peer);
    }
    if (knocked && m_onKnock)
        m_onKnock();
}

bool CInstanceBeacon::IsServed()
{
    return CLockFile::IsLockedElsewhere(LocalPipeLockPath(kBeaconName));
}

bool CInstanceBeacon::Knock()
{
    PeerCredentials server;
    int error = 0;
    const int fd = ConnectLocalPipe(kBeaconName, &server, &error);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

void BringLobbyWindowsForward()
{
    CWnd* main = AfxGetMainWnd();
    QWidget* mainWidget = main && main->GetWidget() ? main->GetWidget()->window() : nullptr;
    QWidget* last = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (window->isMinimized())
            window->showNormal();
        window->raise();
        last = window;
    }
    QWidget* active = mainWidget && mainWidget->isVisible() ? mainWidget : last;
    if (active)
        active->activateWindow();
}
