// WM_COPYDATA between processes: one datagram socket per peer window, served on the UI thread.
#include "platform/ipc/copydata/CopyDataLink.h"

#include "platform/win/Messaging.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSendWaitMs = 1000;
constexpr int kDatagramsPerWake = 64;  // then the event loop gets its turn; the notifier fires again

struct Link {
    int fd = -1;
    HWND receiver = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;
};

// Peer handles live far above the window layer's handles and are never reused.
uintptr_t g_nextPeer = uintptr_t(1) << 48;
std::map<HWND, Link>& Links()
{
    static std::map<HWND, Link> links;
    return links;
}

void Close(std::map<HWND, Link>::iterator it)
{
    Link& link = it->second;
    if (link.notifier) {
        link.notifier->setEnabled(false);
        link.notifier.release()->deleteLater();  // it may be the one calling us
    }
    close(link.fd);
    Links().erase(it);
}

// Hands every datagram waiting on the link to its receiver; a closed peer ends the link.
void OnReadable(HWND peer)
{
    std::vector<uint8_t> buffer(4 + kCopyDataMaxBytes);
    for (int n = 0; n < kDatagramsPerWake; ++n) {
        auto it = Links().find(peer);
        if (it == Links().end())
            return;
        ssize_t got = recv(it->second.fd, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (got <= 0) {
            Close(it);
            return;
        }
        if (got < 4 || static_cast<size_t>(got) > buffer.size())
            continue;  // too short for a kind, or cut: not a datagram of ours
        COPYDATASTRUCT data;
        data.dwData = buffer[0] | buffer[1] << 8 | buffer[2] << 16 | static_cast<uint32_t>(buffer[3]) << 24;
        data.cbData = static_cast<DWORD>(got - 4);
        data.lpData = buffer.data() + 4;
        SendMessage(it->second.receiver, WM_COPYDATA, reinterpret_cast<WPARAM>(peer), reinterpret_cast<LPARAM>(&data));
    }
}

}  // namespace

HWND AttachCopyDataLink(int fd, HWND receiver)
{
    if (fd < 0 || !IsWindow(receiver)) {
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    HWND peer = reinterpret_cast<HWND>(g_nextPeer++);
    Link& link = Links()[peer];
    link.fd = fd;
    link.receiver = receiver;
    link.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(link.notifier.get(), &QSocketNotifier::activated, [peer] { OnReadable(peer); });
    return peer;
}

BOOL IsCopyDataPeer(HWND peer)
{
    auto it = Links().find(peer);
    if (it == Links().end())
        return FALSE;
    // A closed peer may not have been noticed by the event loop yet. What it sent before it went
    // (its closing notice, say) is still handed on by the event loop: the link ends after that.
    pollfd p{it->second.fd, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)) != 0) {
        char first;
        if (recv(it->second.fd, &first, 1, MSG_PEEK | MSG_DONTWAIT) > 0)
            return TRUE;
        Close(it);
        return FALSE;
    }
    return TRUE;
}

BOOL SendCopyData(HWND peer, const COPYDATASTRUCT* data)
{
    auto it = Links().find(peer);
    if (it == Links().end() || !data || data->cbData > kCopyDataMaxBytes || (data->cbData && !data->lpData))
        return FALSE;
    std::vector<uint8_t> datagram(4 + data->cbData);
    uint32_t kind = static_cast<uint32_t>(data->dwData);
    for (int i = 0; i < 4; ++i)
        datagram[static_cast<size_t>(i)] = static_cast<uint8_t>(kind >> (8 * i));
    if (data->cbData)
        std::copy_n(static_cast<const uint8_t*>(data->lpData), data->cbData, datagram.begin() + 4);
    for (;;) {
        ssize_t sent = send(it->second.fd, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent == static_cast<ssize_t>(datagram.size()))
            return TRUE;
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{it->second.fd, POLLOUT, 0};
            if (poll(&p, 1, kSendWaitMs) > 0 && (p.revents & POLLOUT))
                continue;
        }
        return FALSE;
    }
}

void CloseCopyDataLink(HWND peer)
{
    auto it = Links().find(peer);
    if (it != Links().end())
        Close(it);
}
