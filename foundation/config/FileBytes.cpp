// Reading a whole configuration file into memory, for the readers of this folder.
#include "FileBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool ReadFileBytes(const std::string& path, std::string* bytes, bool* missing)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (missing)
        *missing = fd < 0 && errno == ENOENT;
    if (fd < 0)
        return false;
    char buffer[16384];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        bytes->append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return n == 0;
}
