// The lobby's local TCP port for game clients.
#pragma once

#include <cstdint>

// The first port the local listener tries (10000); after the listener opened, the port it got,
// which the game client's command line carries. Used on the UI thread.
extern int32_t LocalListenPort;
