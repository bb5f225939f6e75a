// The per-user runtime folder that holds the local pipes and their lock files.
#include "RuntimeFolder.h"

#include "foundation/base/Log.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::string ChooseBase()
{
    if (const char* dir = std::getenv("HALL_RUNTIME_DIR"); dir && *dir)
        return dir;
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir)
        return dir;
    return "/tmp/quarn-" + std::to_string(geteuid());
}

// Creates the folder when missing and makes sure only its owner, this user, can reach it.
bool MakePrivate(const std::string& folder)
{
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), st.st_mode & 0700) != 0)
        return false;
    return true;
}

}  // namespace

std::string GetRuntimeFolder()
{
    std::string folder = ChooseBase();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (!MakePrivate(folder)) {
        LogFormat(LOG_ERROR, "runtime folder %s is not private to this user", folder.c_str());
        return {};
    }
    return folder + "/";
}

std::string GetRuntimePath(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return {};
    std::string folder = GetRuntimeFolder();
    if (folder.empty())
        return {};
    std::string path = folder + name;
    if (path.size() >= sizeof(sockaddr_un::sun_path))
        return {};
    return path;
}
