// The client end of a local pipe: connecting to the socket a listener serves.
#pragma once

#include "PeerCredentials.h"

#include <string>

// Connects without waiting to the pipe of the channel name. Returns the connected socket
// (non-blocking, close-on-exec) and the server's credentials, or -1 with the errno value in
// *error: ENOENT when nobody serves the name, ECONNREFUSED when the server has its client,
// EAGAIN when it is busy, EACCES when the server runs as a user we do not accept.
// Safe from any thread.
int ConnectLocalPipe(const std::string& channelName, PeerCredentials* server, int* error);
