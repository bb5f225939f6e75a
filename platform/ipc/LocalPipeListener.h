// The listening end of a local pipe: its socket file in the runtime folder, guarded by a lock file.
#pragma once

#include "LockFile.h"

#include <string>

// Stands in for the first instance of a named pipe. One owner thread.
class CLocalPipeListener {
public:
    CLocalPipeListener() = default;
    ~CLocalPipeListener() { Close(); }
    CLocalPipeListener(const CLocalPipeListener&) = delete;
    CLocalPipeListener& operator=(const CLocalPipeListener&) = delete;

    // Takes the pipe's lock (EBUSY when another process serves the name), removes a socket file
    // a crashed owner left behind, binds and listens for one client. Failure: the errno value in
    // *error and nothing held.
    bool Open(const std::string& channelName, int* error);

    // Hands the listening socket (non-blocking, close-on-exec) to the caller, who closes it;
    // the socket file and the lock stay until Close.
    int TakeSocket();

    // Closes the socket if still held, removes the socket file and releases the lock.
    void Close();

    const std::string& Path() const { return m_path; }

private:
    CLockFile m_lock;
    std::string m_path;
    int m_fd = -1;
};

// The socket file and lock file of a channel name; empty when the runtime folder is unusable.
std::string LocalPipeSocketPath(const std::string& channelName);
std::string LocalPipeLockPath(const std::string& channelName);
