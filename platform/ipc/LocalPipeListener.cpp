// The listening end of a local pipe: its socket file in the runtime folder, guarded by a lock file.
#include "LocalPipeListener.h"

#include "RuntimeFolder.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Serves a channel name through a socket file that is touched only while the matching lock is
// held. Open takes the lock, replaces the socket file and listens; TakeSocket passes the
// descriptor on; Close removes the file, then frees the lock.
std::string LocalPipeSocketPath(const std::string& channelName)
{
    return GetRuntimePath("quarn." + channelName);
}

std::string LocalPipeLockPath(const std::string& channelName)
{
    return GetRuntimePath("quarn." + channelName + ".lock");
}

bool CLocalPipeListener::Open(const std::string& channelName, int* error)
{
    Close();
    const std::string path = LocalPipeSocketPath(channelName);
    const std::string lockPath = LocalPipeLockPath(channelName);
    // The lock path is five characters longer and hits the limit first: with a 108-byte sun_path,
    // a 103-character socket path fits, its lock path does not.
    if (path.empty() || lockPath.empty()) {
        *error = ENAMETOOLONG;
        return false;
    }
    if (!m_lock.Acquire(lockPath)) {
        *error = EBUSY;
        return false;
    }
    // Whoever held the lock before us is gone; its socket file is stale.
    unlink(path.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = errno;
        m_lock.Release();
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || chmod(path.c_str(), 0600) != 0 ||
        listen(fd, 1) != 0) {
        *error = errno;
        close(fd);
        unlink(path.c_str());
        m_lock.Release();
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

// Gives -1 when nothing is open or the socket was already taken.
int CLocalPipeListener::TakeSocket()
{
    int fd = m_fd;
    m_fd = -1;
    return fd;
}

void CLocalPipeListener::Close()
{
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    // Unlinking after the release could delete the socket file of the name's next owner.
    if (!m_path.empty() && m_lock.IsHeld())
        unlink(m_path.c_str());
    m_path.clear();
    m_lock.Release();
}
