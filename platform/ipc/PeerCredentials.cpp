// Who is at the other end of a local socket, and whether that user may talk to us.
#include "PeerCredentials.h"

#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

namespace {
std::mutex g_checkLock;
PeerUserCheck g_check;
}  // namespace

bool ReadPeerCredentials(int fd, PeerCredentials* out)
{
    ucred cred{};
    socklen_t size = sizeof(cred);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof(cred))
        return false;
    out->pid = static_cast<uint32_t>(cred.pid);
    out->uid = cred.uid;
    out->gid = cred.gid;
    return true;
}

void SetPeerUserCheck(PeerUserCheck check)
{
    std::lock_guard<std::mutex> lock(g_checkLock);
    g_check = std::move(check);
}

bool IsPeerUserAccepted(uint32_t uid)
{
    PeerUserCheck check;
    {
        std::lock_guard<std::mutex> lock(g_checkLock);
        check = g_check;
    }
    return check ? check(uid) : uid == geteuid();
}
