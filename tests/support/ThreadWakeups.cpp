// How often threads of this process woke up, as the system counts it, by thread name.
#include "ThreadWakeups.h"

#include <filesystem>
#include <fstream>

namespace {

// The kernel keeps at most 15 characters of a thread's name, so a longer wanted name never
// matches.
std::string ReadName(const std::filesystem::path& task)
{
    std::ifstream file(task / "comm");
    std::string name;
    std::getline(file, name);
    return name;
}

uint64_t ReadSwitches(const std::filesystem::path& task)
{
    std::ifstream file(task / "status");
    const std::string key = "voluntary_ctxt_switches:";
    std::string line;
    while (std::getline(file, line)) {
        // Matching from the line's start passes over "nonvoluntary_ctxt_switches:"; stoull skips
        // the tab after the key, so "\t42" gives 42.
        if (line.compare(0, key.size(), key) == 0)
            return std::stoull(line.substr(key.size()));
    }
    // A thread that ended after it was listed has no status left to read and adds nothing.
    return 0;
}

}  // namespace

uint64_t ThreadWakeups(std::initializer_list<const char*> names)
{
    uint64_t total = 0;
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ignored)) {
        const std::string name = ReadName(task.path());
        for (const char* wanted : names) {
            if (name == wanted) {
                total += ReadSwitches(task.path());
                // A name given twice still counts its thread once.
                break;
            }
        }
    }
    return total;
}
