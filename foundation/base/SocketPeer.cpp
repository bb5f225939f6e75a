// The IPv4 peer address of a connected socket.
#include "SocketPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

bool PeerOf(int socket, sockaddr_in* addr)
{
    if (socket < 0)
        return false;
    socklen_t len = sizeof(*addr);
    // A peer of another family, such as IPv6, fills addr with a different layout, so the family is
    // checked before anyone reads sin_addr from it.
    return getpeername(socket, reinterpret_cast<sockaddr*>(addr), &len) == 0 && addr->sin_family == AF_INET;
}

}  // namespace

std::string GetSocketPeerText(int socket)
{
    sockaddr_in addr{};
    char text[INET_ADDRSTRLEN];
    if (!PeerOf(socket, &addr) || !inet_ntop(AF_INET, &addr.sin_addr, text, sizeof(text)))
        return "0.0.0.0";
    return text;
}

uint32_t GetSocketPeerAddress(int socket)
{
    sockaddr_in addr{};
    return PeerOf(socket, &addr) ? addr.sin_addr.s_addr : 0;
}
