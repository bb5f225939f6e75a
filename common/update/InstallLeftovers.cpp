// Clearing a program folder of the files an install stopped by force left in it.
#include "InstallLeftovers.h"

#include "InstallJournal.h"

#include "foundation/util/ReplacingFile.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Installs write at most a few folders deep; a deeper tree is not walked further.
constexpr int kMaxDepth = 16;

// Removes the temporaries in the folder open as fd (which it closes) and below it.
int RemoveBelow(int fd, int depth)
{
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return 0;
    }
    int removed = 0;
    while (dirent* item = readdir(dir)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        if (fstatat(dirfd(dir), item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(st.st_mode) && IsInstallTemporary(name)) {
            removed += unlinkat(dirfd(dir), item->d_name, 0) == 0;
        } else if (S_ISDIR(st.st_mode) && depth < kMaxDepth) {
            const int child = openat(dirfd(dir), item->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0)
                removed += RemoveBelow(child, depth + 1);
        }
    }
    closedir(dir);
    return removed;
}

}  // namespace

bool IsInstallTemporary(const std::string& name)
{
    return IsMarkedTemporary(name, kTemporaryMark);
}

int RemoveInstallLeftovers(const std::string& folder)
{
    // The files of an install that did not finish are its new files and its old ones, not leftovers.
    std::string slashed = folder;
    if (slashed.empty() || slashed.back() != '/')
        slashed += '/';
    if (HasInstallJournal(slashed))
        return -1;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // An updater holds the folder shared while it runs: its install's files are not leftovers.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    const int walked = dup(fd);
    const int removed = walked >= 0 ? RemoveBelow(walked, 0) : 0;
    close(fd);  // and the lock with it
    return removed;
}

bool CInstallFolderLock::Hold(const std::string& folder)
{
    Release();
    m_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    while (flock(m_fd, LOCK_SH) != 0 && errno == EINTR) {}
    return true;
}

void CInstallFolderLock::Release()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}
