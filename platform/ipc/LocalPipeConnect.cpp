// The client end of a local pipe: connecting to the socket a listener serves.
#include "LocalPipeConnect.h"

#include "LocalPipeListener.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int ConnectLocalPipe(const std::string& channelName, PeerCredentials* server, int* error)
{
    const std::string path = LocalPipeSocketPath(channelName);
    if (path.empty()) {
        *error = ENAMETOOLONG;
        return -1;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // A local connect completes at once or fails; EAGAIN means the server's queue is full.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        *error = errno;
        close(fd);
        return -1;
    }
    if (!ReadPeerCredentials(fd, server) || !IsPeerUserAccepted(server->uid)) {
        *error = EACCES;
        close(fd);
        return -1;
    }
    return fd;
}
