// The main window's call-backs for the local links of the game clients.
#pragma once

#include <cstdint>

class CShellClient;

// Called on the connection pool's dispatcher thread, one call at a time.
class IMatchRoomSink {
public:
    virtual ~IMatchRoomSink() = default;
    // Link message 20001: the owner binds the shell to its room or match.
    virtual void OnShellReady(CShellClient* shell, int32_t matchid) = 0;
    // The link closed for good; the shell may be released here (it is freed when this returns).
    virtual void OnShellClosed(CShellClient* shell, int32_t matchid) = 0;
    // Link message 20004, from the shell's game client.
    virtual void OnShellExit(CShellClient* shell, int32_t value) = 0;
    // Link message 20011: matchid, tableid and seat.
    virtual void OnShellTrySit(CShellClient* shell, int32_t matchid, int32_t tableid, int32_t seat) = 0;
};
