// Starting a program as a child process and asking whether a process still runs.
#include "ChildProcess.h"

#include <cerrno>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The state letter of /proc/<pid>/stat (the field after the parenthesised name); 0 when unknown.
char ProcessState(uint32_t processId)
{
    std::ifstream stat("/proc/" + std::to_string(processId) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

}  // namespace

uint32_t StartChildProgram(const std::string& programPath, const std::string& workFolder)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return 0;
    // Everything but standard input, output and error is closed in the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!workFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workFolder.c_str());
    char* argv[] = {const_cast<char*>(programPath.c_str()), nullptr};
    pid_t pid = 0;
    const int result = posix_spawn(&pid, programPath.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 && pid > 0 ? static_cast<uint32_t>(pid) : 0;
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
        return true;   // our child, still running
    if (kill(pid, 0) != 0 && errno != EPERM)
        return false;
    const char state = ProcessState(processId);
    return state != 0 && state != 'Z' && state != 'X';
}
