// The desktop session's message bus as the lobby expects to find it.
#pragma once

// Called first in main, before any thread starts (it may change the environment).
//
// Qt's accessibility bridge looks for the session bus when the first control is made. Where the
// environment names no session bus and the user has none in the runtime folder, D-Bus would
// launch one (a fork of the lobby and a run of dbus-launch) before the login window shows. No
// screen reader can listen on a bus launched then, so the lobby says there is none
// (DBUS_SESSION_BUS_ADDRESS "disabled:") and the programs it starts inherit that. On a desktop
// with a session bus nothing changes.
void DeclineSessionBusLaunch();
