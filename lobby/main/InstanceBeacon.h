// The running lobby's answer to a later lobby of the same user: a local pipe that, when a later
// lobby knocks on it, brings the running lobby's windows forward.
#pragma once

// UI thread only: the knocks are taken from the UI thread's loop (every loop it runs).

#include "platform/ipc/LocalPipeListener.h"

#include <functional>
#include <memory>

class QSocketNotifier;

class CInstanceBeacon {
public:
    CInstanceBeacon();
    ~CInstanceBeacon();
    CInstanceBeacon(const CInstanceBeacon&) = delete;
    CInstanceBeacon& operator=(const CInstanceBeacon&) = delete;

    // Serves the beacon; onKnock runs for each knock of a lobby of this user. False when it
    // cannot be served (another lobby serves it, or there is no runtime folder).
    bool Open(std::function<void()> onKnock);
    void Close();

    // Whether a lobby of this user serves its beacon now.
    static bool IsServed();
    // Knocks on the running lobby's beacon; false when none of this user's lobbies answered.
    static bool Knock();

private:
    void TakeKnocks();

    CLocalPipeListener m_listener;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_onKnock;
};

// Shows the lobby's windows in front: each visible top-level window is restored when minimised
// and raised, and the main window (or else the last of them) is activated.
void BringLobbyWindowsForward();
