// File size, path texts, the message pump and the deletion of a folder tree for the update tasks.
#include "updater/FileHelpers.h"

#include "foundation/base/ManualEvent.h"
#include "foundation/util/PathUtil.h"
#include "platform/win/Messaging.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsCancelled(CManualEvent* cancel)
{
    return cancel && cancel->Wait(0);
}

// Empties the folder open as fd (which it closes). Never leaves the folder through a link: every
// entry is looked at and opened relative to its folder without following links.
bool DeleteContentsAt(int fd, CManualEvent* cancel, bool pump)
{
    if (IsCancelled(cancel)) {
        close(fd);
        return false;
    }
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    bool result = true;
    bool cancelled = false;
    while (dirent* item = readdir(dir)) {
        if (pump)
            PumpMessages();
        if (item->d_name[0] == '.')
            continue;
        struct stat st;
        if (fstatat(fd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            result = false;
        } else if (S_ISDIR(st.st_mode)) {
            int child = openat(fd, item->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0 && DeleteContentsAt(child, cancel, pump))
                result = unlinkat(fd, item->d_name, AT_REMOVEDIR) == 0;
            else if (child < 0)
                result = false;
        } else {
            result = unlinkat(fd, item->d_name, 0) == 0;
        }
        cancelled = IsCancelled(cancel);
        if (!result || cancelled)
            break;
    }
    closedir(dir);
    return result && !cancelled;
}

// The canonical form of a path, or its plain absolute form when it does not exist.
std::string Canonical(const std::string& nativePath)
{
    char buffer[PATH_MAX];
    if (realpath(nativePath.c_str(), buffer))
        return buffer;
    std::string plain = nativePath;
    while (plain.size() > 1 && plain.back() == '/')
        plain.pop_back();
    return plain;
}

// True when folder is keep or one of the folders above it.
bool HoldsOrIs(const std::string& folder, const std::string& keep)
{
    if (keep.compare(0, folder.size(), folder) != 0)
        return false;
    return keep.size() == folder.size() || keep[folder.size()] == '/' || folder == "/";
}

std::string TrimRight(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

}  // namespace

double GetFileSize64(const std::string& path)
{
    struct stat st;
    if (stat(ExistingPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return static_cast<double>(st.st_size);
}

std::string ToForwardSlashes(const std::string& path)
{
    return ToSlashes(path);
}

std::string ToBackslashes(const std::string& path)
{
    std::string result = path;
    for (size_t i = 0; i < result.size(); ++i) {
        if (IsGbkLeadByte(static_cast<unsigned char>(result[i])) && i + 1 < result.size())
            ++i;
        else if (result[i] == '/')
            result[i] = '\\';
    }
    return result;
}

std::string GetFileNameOfPath(const std::string& path)
{
    size_t last = GbkFindLast(path, '\\');
    if (last == std::string::npos)
        last = GbkFindLast(path, '/');
    return last == std::string::npos ? path : path.substr(last + 1);
}

void PumpMessages()
{
    if (IsUiThread())
        PumpSentMessages();
}

bool DeleteFolderTree(const std::string& folder, CManualEvent* cancel, bool pump, const std::string& keep)
{
    std::string native = ExistingPath(TrimRight(folder));
    struct stat st;
    if (lstat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return true;
    std::string canonical = Canonical(native);
    if (!keep.empty() && HoldsOrIs(canonical, Canonical(ExistingPath(keep))))
        return false;
    int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || !DeleteContentsAt(fd, cancel, pump))
        return false;
    return rmdir(native.c_str()) == 0;
}
