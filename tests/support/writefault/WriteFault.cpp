// A full disk for one file: writes to files whose path holds a given text fail with ENOSPC.
#include "WriteFault.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex g_lock;
std::string g_pathPart;           // guarded by g_lock
std::atomic<bool> g_armed{false};
std::atomic<int> g_refused{0};

using WriteFunction = ssize_t (*)(int, const void*, size_t);
using FwriteFunction = size_t (*)(const void*, size_t, size_t, FILE*);

// The C library's own functions (or a sanitizer's in front of them): the next definitions after
// this program's.
WriteFunction RealWrite()
{
    static const auto function = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
    return function;
}

FwriteFunction RealFwrite()
{
    static const auto function = reinterpret_cast<FwriteFunction>(dlsym(RTLD_NEXT, "fwrite"));
    return function;
}

// True when the descriptor's file is the one that has no room.
bool Refuses(int fd)
{
    if (!g_armed.load() || fd < 0)
        return false;
    char link[64];
    char path[PATH_MAX];
    std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof(path) - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_armed.load() || std::strstr(path, g_pathPart.c_str()) == nullptr)
        return false;
    ++g_refused;
    return true;
}

}  // namespace

ScopedWriteFault::ScopedWriteFault(const std::string& pathPart)
{
    RealWrite();
    RealFwrite();
    std::lock_guard<std::mutex> lock(g_lock);
    g_pathPart = pathPart;
    g_refused = 0;
    g_armed = true;
}

ScopedWriteFault::~ScopedWriteFault()
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_armed = false;
}

int ScopedWriteFault::Refused() const
{
    return g_refused.load();
}

extern "C" ssize_t write(int fd, const void* data, size_t size)
{
    if (Refuses(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return RealWrite()(fd, data, size);
}

extern "C" size_t fwrite(const void* data, size_t size, size_t count, FILE* stream)
{
    if (size != 0 && count != 0 && Refuses(fileno(stream))) {
        errno = ENOSPC;
        return 0;
    }
    return RealFwrite()(data, size, count, stream);
}
