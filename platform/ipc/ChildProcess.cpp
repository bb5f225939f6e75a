// Starting a program as a child process and asking whether a process still runs.
#include "ChildProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The state letter of /proc/<pid>/stat (the field after the parenthesised name); 0 when unknown.
// The name is the process's own choice and may hold a line end or ")": the whole file is read and
// the last ")" ends the name.
char ProcessState(uint32_t processId)
{
    std::ifstream stat("/proc/" + std::to_string(processId) + "/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

uint32_t StartChildProgram(const ChildProgram& child)
{
    // The handed-over descriptors are first copied above the numbers they take in the child, so
    // that placing one never overwrites another; the copies close in the parent after the start.
    const int first = 3;
    const int keep = first + static_cast<int>(child.handOver.size());
    std::vector<int> lifted;
    for (int fd : child.handOver) {
        const int copy = fcntl(fd, F_DUPFD_CLOEXEC, keep);
        if (copy < 0)
            break;
        lifted.push_back(copy);
    }
    uint32_t started = 0;
    posix_spawn_file_actions_t actions;
    if (lifted.size() == child.handOver.size() && posix_spawn_file_actions_init(&actions) == 0) {
        for (size_t i = 0; i < lifted.size(); ++i)  // dup2 clears close-on-exec on the target
            posix_spawn_file_actions_adddup2(&actions, lifted[i], first + static_cast<int>(i));
        posix_spawn_file_actions_addclosefrom_np(&actions, keep);
        const std::string folder = child.workFolder.empty() ? FolderOf(child.path) : child.workFolder;
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        std::vector<std::string> words = {child.path};
        words.insert(words.end(), child.arguments.begin(), child.arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, child.path.c_str(), &actions, nullptr, argv.data(), environ) == 0 && pid > 0)
            started = static_cast<uint32_t>(pid);
        posix_spawn_file_actions_destroy(&actions);
    }
    for (int copy : lifted)
        close(copy);
    return started;
}

uint32_t StartChildProgram(const std::string& programPath, const std::string& workFolder)
{
    return StartChildProgram(ChildProgram{programPath, {}, workFolder, {}});
}

bool IsProcessAlive(uint32_t processId)
{
    if (processId == 0 || processId > static_cast<uint32_t>(INT32_MAX))
        return false;
    const pid_t pid = static_cast<pid_t>(processId);
    int status = 0;
    const pid_t waited = waitpid(pid, &status, WNOHANG);
    if (waited == pid)
        return false;  // our child, ended and now reaped
    if (waited == 0)
        return true;  // our child, still running
    if (kill(pid, 0) != 0 && errno != EPERM)
        return false;
    const char state = ProcessState(processId);
    return state != 0 && state != 'Z' && state != 'X';
}
