// Who is at the other end of a local socket, and whether that user may talk to us.
#pragma once

#include <cstdint>
#include <functional>

struct PeerCredentials {
    uint32_t pid = 0;
    uint32_t uid = 0;
    uint32_t gid = 0;
};

// The peer's process, user and group as the kernel recorded them when the link was made
// (SO_PEERCRED); false when the socket cannot tell. Safe from any thread.
bool ReadPeerCredentials(int fd, PeerCredentials* out);

// Decides whether a peer's user may use a local pipe of ours.
using PeerUserCheck = std::function<bool(uint32_t uid)>;

// Replaces the check (tests); an empty one restores the default: the peer runs as our
// effective user. Safe from any thread.
void SetPeerUserCheck(PeerUserCheck check);
bool IsPeerUserAccepted(uint32_t uid);
