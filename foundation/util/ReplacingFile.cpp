// Files the programs keep, written whole or not at all: a temporary beside the file, flushed, renamed over it.
#include "ReplacingFile.h"

#include "FileUtil.h"
#include "TextConv.h"
#include "foundation/base/Log.h"
#include "foundation/base/WholeTransfer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder holding path, for flushing the rename; "." for a bare name.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A rename lasts once the folder's entry is on the disk. A file system that cannot flush a
// folder has nothing more to offer, so a failure here changes nothing.
void FlushFolder(const std::string& path)
{
    const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

// Moves from to to unless to exists; false with errno EEXIST when it does.
bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link is made only where no name is.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    unlink(from.c_str());
    return true;
}

}  // namespace

CReplacingFile::CReplacingFile(const std::string& fsPath, mode_t mode, const char* who, const char* mark)
    : m_path(fsPath), m_who(who)
{
    std::string temporary = fsPath + mark + "XXXXXX";
    m_fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (m_fd < 0) {
        Fail("create", errno);
        return;
    }
    m_temporary = temporary;
    // The mode goes on before any byte: a file of mode 0600 is never readable by others.
    if (fchmod(m_fd, mode) != 0)
        Fail("chmod", errno);
}

CReplacingFile::~CReplacingFile()
{
    Discard();
}

bool CReplacingFile::Write(const void* data, size_t size)
{
    if (m_fd < 0)
        return false;
    errno = 0;
    if (!WriteAll(m_fd, static_cast<const char*>(data), size)) {
        Fail("write", errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

bool CReplacingFile::Commit()
{
    return Finish(true);
}

bool CReplacingFile::CommitNew()
{
    return Finish(false);
}

bool CReplacingFile::Finish(bool replace)
{
    if (m_fd < 0)
        return false;
    if (fsync(m_fd) != 0) {
        Fail("fsync", errno);
        return false;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (close(fd) != 0) {
        Fail("close", errno);
        return false;
    }
    if (replace ? std::rename(m_temporary.c_str(), m_path.c_str()) != 0 : !RenameNoReplace(m_temporary, m_path)) {
        const int error = errno;
        if (!replace && error == EEXIST) {
            unlink(m_temporary.c_str());
            m_temporary.clear();
            return false;
        }
        Fail("rename", error);
        return false;
    }
    m_temporary.clear();
    FlushFolder(m_path);
    return true;
}

void CReplacingFile::Abandon(const char* step, int error)
{
    if (m_fd >= 0 || !m_temporary.empty())
        Fail(step, error);
}

void CReplacingFile::Fail(const char* step, int error)
{
    LogFormat(LOG_ERROR, "%s: %s not written (%s: %s), the file is kept as it was", m_who, Utf8ToAnsi(m_path).c_str(),
              step, std::strerror(error));
    Discard();
    m_error = error;
}

void CReplacingFile::Discard()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    if (!m_temporary.empty())
        unlink(m_temporary.c_str());
    m_temporary.clear();
}

bool ReplaceFileBytes(const std::string& fsPath, const std::string& bytes, mode_t mode, const char* who,
                      const char* mark)
{
    CReplacingFile file(fsPath, mode, who, mark);
    if (file.Write(bytes.data(), bytes.size()) && file.Commit())
        return true;
    errno = file.Error() != 0 ? file.Error() : EIO;
    return false;
}

std::string SaveFailureReason(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "磁盘空间已满";
    case EACCES:
    case EPERM:
    case EROFS:
        return "没有写入的权限";
    default:
        return "写入文件出错";
    }
}

namespace {

constexpr size_t kRandomLength = 6;  // what mkostemp puts in place of "XXXXXX"
constexpr time_t kStaleSeconds = 60;  // a program running now may still be writing a younger one

bool IsLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether the name is one a save gave its temporary: marked, or of the older form for a kept name
// oldFormIsOurs takes ("local.dat" of "local.dat.a1B2c3").
bool IsSaveTemporary(const std::string& name, const std::function<bool(const std::string& name)>& oldFormIsOurs)
{
    if (IsMarkedTemporary(name, kSaveMark))
        return true;
    return oldFormIsOurs && IsMarkedTemporary(name, ".") &&
        oldFormIsOurs(name.substr(0, name.size() - kRandomLength - 1));
}

}  // namespace

bool IsMarkedTemporary(const std::string& name, const char* mark)
{
    const size_t markLength = std::strlen(mark);
    if (name.size() <= markLength + kRandomLength)
        return false;
    const size_t at = name.size() - kRandomLength - markLength;
    if (name.compare(at, markLength, mark) != 0)
        return false;
    for (size_t i = at + markLength; i < name.size(); ++i)
        if (!IsLetterOrDigit(name[i]))
            return false;
    return true;
}

int RemoveStaleTemporaries(const std::string& folder, const std::function<bool(const std::string& name)>& oldFormIsOurs)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return 0;
    }
    const time_t now = time(nullptr);
    int removed = 0;
    while (dirent* item = readdir(dir)) {
        if (!IsSaveTemporary(item->d_name, oldFormIsOurs))
            continue;
        struct stat st {};
        if (fstatat(dirfd(dir), item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != geteuid() || now - st.st_mtime < kStaleSeconds)
            continue;
        if (unlinkat(dirfd(dir), item->d_name, 0) == 0) {
            LogFormat(LOG_INFO, "removed %s, left by a save that did not finish", item->d_name);
            ++removed;
        }
    }
    closedir(dir);
    return removed;
}
