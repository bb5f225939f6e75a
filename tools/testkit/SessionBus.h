// The session bus of the programs a test starts: none, said outright.
#pragma once

// Without an address, the D-Bus library (which Qt's X11 platform asks for the session bus) looks
// for a bus by forking the program to run dbus-launch. Under AddressSanitizer that child can hang
// for good before its exec, on the allocator's lock that another thread held at the fork, while the
// program waits for its answer: a lobby never showed its login window. With this address the
// library gives up at once. tests/support/xtest-run.sh sets it for the test programs themselves.
inline constexpr const char* kNoSessionBus = "DBUS_SESSION_BUS_ADDRESS=disabled:";
