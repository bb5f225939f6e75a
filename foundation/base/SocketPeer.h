// The IPv4 peer address of a connected socket.
#pragma once

#include <cstdint>
#include <string>

// Dotted IPv4 text of the peer; "0.0.0.0" for an invalid socket or an unreadable peer.
std::string GetSocketPeerText(int socket);

// The peer's IPv4 address in network byte order; 0 for an invalid socket or an unreadable peer.
uint32_t GetSocketPeerAddress(int socket);
