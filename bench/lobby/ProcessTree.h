// What a process and every process below it use: CPU time, wake-ups and memory.
#pragma once

// Reads /proc; safe from any thread. A process that ends while it is read counts what was read.

#include <dirent.h>
#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace bench {

// The process and every process below it.
inline std::set<pid_t> ProcessTree(pid_t root)
{
    std::vector<std::pair<pid_t, pid_t>> parents;  // pid, parent
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            const pid_t pid = std::atoi(entry->d_name);
            if (pid <= 0)
                continue;
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            std::getline(stat, line);
            const size_t end = line.rfind(')');  // the name may hold blanks
            if (end == std::string::npos)
                continue;
            char state = 0;
            int parent = 0;
            if (std::sscanf(line.c_str() + end + 1, " %c %d", &state, &parent) == 2 && state != 'Z')
                parents.emplace_back(pid, parent);
        }
        closedir(proc);
    }
    std::set<pid_t> tree{root};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, parent] : parents)
            if (tree.count(parent) && tree.insert(pid).second)
                grew = true;
    }
    return tree;
}

// The running processes below the process whose name (as /proc/<pid>/stat gives it) is name.
inline std::vector<pid_t> ChildrenNamed(pid_t root, const std::string& name)
{
    std::vector<pid_t> found;
    for (pid_t pid : ProcessTree(root)) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        if (pid != root && line.find("(" + name + ")") != std::string::npos)
            found.push_back(pid);
    }
    return found;
}

// The CPU time and context switches (each one a wake-up or a preemption) of each live thread so far,
// and the CPU time of the tree's children that ended and were waited for (a `ping` the program ran
// between two readings; its wake-ups are not kept by the system once it has ended).
struct Usage {
    struct Thread {
        double cpuSeconds = 0;
        double switches = 0;
    };
    std::map<pid_t, Thread> threads;
    std::map<pid_t, double> endedChildrenSeconds;  // per process of the tree
};

// The CPU seconds of the process's children that ended and were waited for (cutime + cstime).
inline double EndedChildrenSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t end = line.rfind(')');
    if (end == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(end + 2));
    std::string field;
    // After the name: state (3) ... utime (14), stime (15), cutime (16), cstime (17).
    double cutime = 0, cstime = 0;
    for (int index = 3; index <= 17 && fields >> field; ++index) {
        if (index == 16)
            cutime = std::stod(field);
        else if (index == 17)
            cstime = std::stod(field);
    }
    return (cutime + cstime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Every live thread of the process tree.
inline Usage TreeUsage(pid_t root)
{
    Usage usage;
    for (pid_t pid : ProcessTree(root)) {
        usage.endedChildrenSeconds[pid] = EndedChildrenSeconds(pid);
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
        DIR* dir = opendir(tasks.c_str());
        if (!dir)
            continue;
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            const std::string task = tasks + "/" + entry->d_name;
            Usage::Thread thread;
            std::ifstream schedstat(task + "/schedstat");
            uint64_t onCpuNs = 0;
            if (!(schedstat >> onCpuNs))
                continue;  // ended meanwhile
            thread.cpuSeconds = static_cast<double>(onCpuNs) / 1e9;
            std::ifstream status(task + "/status");
            for (std::string line; std::getline(status, line);)
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                    thread.switches += std::stod(line.substr(line.find(':') + 1));
            usage.threads[std::atoi(entry->d_name)] = thread;
        }
        closedir(dir);
    }
    return usage;
}

// What the threads used between two readings: a thread there both times counts its difference, a
// new one all it used; one that ended meanwhile counts nothing (its last moments are lost, which
// a thread of an idle program seldom has).
inline Usage::Thread Used(const Usage& before, const Usage& after)
{
    Usage::Thread used;
    for (const auto& [tid, now] : after.threads) {
        const auto then = before.threads.find(tid);
        const Usage::Thread start = then == before.threads.end() ? Usage::Thread() : then->second;
        used.cpuSeconds += now.cpuSeconds - start.cpuSeconds;
        used.switches += now.switches - start.switches;
    }
    for (const auto& [pid, now] : after.endedChildrenSeconds) {
        const auto then = before.endedChildrenSeconds.find(pid);
        used.cpuSeconds += now - (then == before.endedChildrenSeconds.end() ? 0 : then->second);
    }
    return used;
}

// The proportional set size of one process in KiB: each page shared by n processes counts 1/n.
inline double ProcessPssKiB(pid_t pid)
{
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);)
        if (line.rfind("Pss:", 0) == 0)
            return std::stod(line.substr(4));
    return 0;
}

// The proportional set size of the process tree in KiB.
inline double TreePssKiB(pid_t root, size_t* processes = nullptr)
{
    const std::set<pid_t> tree = ProcessTree(root);
    if (processes)
        *processes = tree.size();
    double total = 0;
    for (pid_t pid : tree)
        total += ProcessPssKiB(pid);
    return total;
}

// What the kernel's summary of a process's mappings (smaps_rollup) gives, in KiB: its unique set
// (USS: the pages only it maps, Private_Clean + Private_Dirty, what ending it would give back) and
// its proportional set (PSS: each page shared by n processes counts 1/n).
struct Rollup {
    double ussKiB = 0;
    double pssKiB = 0;
};

inline Rollup ProcessRollup(pid_t pid)
{
    Rollup rollup;
    std::ifstream file("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(file, line);) {
        const auto value = [&] { return std::stod(line.substr(line.find(':') + 1)); };
        if (line.rfind("Pss:", 0) == 0)
            rollup.pssKiB = value();
        else if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0)
            rollup.ussKiB += value();
    }
    return rollup;
}

// The sums over the process tree (a page two processes of the tree share is in neither's USS).
inline Rollup TreeRollup(pid_t root, size_t* processes = nullptr)
{
    const std::set<pid_t> tree = ProcessTree(root);
    if (processes)
        *processes = tree.size();
    Rollup total;
    for (pid_t pid : tree) {
        const Rollup one = ProcessRollup(pid);
        total.ussKiB += one.ussKiB;
        total.pssKiB += one.pssKiB;
    }
    return total;
}

// The memory the process tree holds: each resident page counted once however many processes of the
// tree map it, and whatever other processes of the machine map it too, as the tree holds it when
// it runs alone (a library's pages shared with other programs would count only in part in a
// proportional figure, and the share would vary with what else runs). Own: anonymous pages (heaps,
// stacks, the pictures and buffers the programs make); the rest maps files and shared memory
// (libraries, fonts, the display's shared images). Zero when the pages' frames cannot be read
// (their numbers need CAP_SYS_ADMIN).
struct Resident {
    double kib = 0;
    double ownKiB = 0;
};

inline Resident TreeResident(pid_t root)
{
    const long pageKiB = sysconf(_SC_PAGESIZE) / 1024;
    std::unordered_set<uint64_t> frames, ownFrames;
    bool readable = false;
    for (pid_t pid : ProcessTree(root)) {
        const std::string proc = "/proc/" + std::to_string(pid);
        const int pagemap = open((proc + "/pagemap").c_str(), O_RDONLY | O_CLOEXEC);
        if (pagemap < 0)
            continue;
        std::ifstream smaps(proc + "/smaps");
        unsigned long long start = 0, end = 0;
        bool own = false;
        std::vector<uint64_t> entries;
        for (std::string line; std::getline(smaps, line);) {
            unsigned long long from = 0, to = 0;
            int name = 0;
            if (std::sscanf(line.c_str(), "%llx-%llx %*s %*s %*s %*s %n", &from, &to, &name) == 2 && name > 0) {
                start = from;
                end = to;
                const std::string path = line.substr(static_cast<size_t>(name));
                own = path.empty() || path == "[heap]" || path.rfind("[stack", 0) == 0 || path.rfind("[anon", 0) == 0;
                continue;
            }
            if (line.rfind("Rss:", 0) != 0 || std::stod(line.substr(4)) == 0 || end <= start)
                continue;
            const size_t pageSize = static_cast<size_t>(pageKiB) * 1024;
            entries.resize((end - start) / pageSize);
            const ssize_t got = pread(pagemap, entries.data(), entries.size() * sizeof(uint64_t),
                                      static_cast<off_t>(start / pageSize * sizeof(uint64_t)));
            for (ssize_t i = 0; i < got / static_cast<ssize_t>(sizeof(uint64_t)); ++i) {
                const uint64_t entry = entries[static_cast<size_t>(i)];
                const uint64_t frame = entry & ((uint64_t(1) << 55) - 1);
                if (!(entry >> 63) || frame == 0)
                    continue;  // not resident, or its frame is hidden from this process
                readable = true;
                frames.insert(frame);
                if (own)
                    ownFrames.insert(frame);
            }
        }
        close(pagemap);
    }
    if (!readable)
        return {};
    return {static_cast<double>(frames.size() * pageKiB), static_cast<double>(ownFrames.size() * pageKiB)};
}

// A control group of its own that counts the CPU time of every process put in it and of every
// process those start, the ones that ended included (a `ping` run and waited for, a web engine's
// helper that came and went): cgroup v1's cpuacct where it is mounted, else cgroup v2's cpu.stat.
// Not Ok() where neither can be written (no such hierarchy, or no right to make a group); the
// caller then counts a process tree instead (TreeUsage). The group is removed with the object,
// after every process still in it (each one started from Inside) has been killed by its id.
class CpuGroup {
public:
    explicit CpuGroup(const std::string& name)
    {
        const std::string v1 = Mount("cgroup", "cpuacct"), v2 = Mount("cgroup2", "");
        const bool useV1 = !v1.empty();
        const std::string root = useV1 ? v1 : v2;
        if (root.empty())
            return;
        m_v1 = useV1;
        m_home = root + OwnPath(useV1 ? "cpuacct" : "");
        m_path = m_home + "/hall-bench-" + std::to_string(getpid()) + "-" + name;
        std::error_code failed;
        std::filesystem::create_directory(m_path, failed);
        if (failed || !std::filesystem::exists(m_path + "/cgroup.procs") || CpuSeconds() < 0)
            m_path.clear();
    }
    ~CpuGroup()
    {
        if (m_path.empty())
            return;
        for (int round = 0; round < 100; ++round) {
            const std::vector<pid_t> left = Processes();
            if (left.empty())
                break;
            for (pid_t pid : left)
                kill(pid, SIGKILL);
            usleep(20000);
            for (pid_t pid : left)
                waitpid(pid, nullptr, WNOHANG);  // those that are this process's children
        }
        rmdir(m_path.c_str());
    }
    CpuGroup(const CpuGroup&) = delete;
    CpuGroup& operator=(const CpuGroup&) = delete;

    bool Ok() const { return !m_path.empty(); }
    bool IsV1() const { return m_v1; }

    // The CPU seconds every process of the group has used so far, ended ones included; -1 when
    // the group cannot be read.
    double CpuSeconds() const
    {
        std::ifstream file(m_path + (m_v1 ? "/cpuacct.usage" : "/cpu.stat"));
        if (m_v1) {
            unsigned long long ns = 0;
            return file >> ns ? static_cast<double>(ns) / 1e9 : -1;
        }
        std::string key;
        unsigned long long value = 0;
        while (file >> key >> value)
            if (key == "usage_usec")
                return static_cast<double>(value) / 1e6;
        return -1;
    }

    // The processes in the group now.
    std::vector<pid_t> Processes() const
    {
        std::vector<pid_t> pids;
        std::ifstream file(m_path + "/cgroup.procs");
        for (pid_t pid = 0; file >> pid;)
            pids.push_back(pid);
        return pids;
    }

    // Runs start with this process inside the group, so that the processes it starts are born in
    // it; this process is back where it was before start returns. Start must not leave threads of
    // its own behind: the group counts only the time of this process spent inside the call.
    template <typename Start> auto Inside(Start&& start)
    {
        struct Back {
            const CpuGroup& group;
            ~Back()
            {
                if (group.Ok())
                    std::ofstream(group.m_home + "/cgroup.procs") << getpid() << std::endl;
            }
        };
        if (Ok())
            std::ofstream(m_path + "/cgroup.procs") << getpid() << std::endl;
        Back back{*this};
        return start();
    }

private:
    // Where the hierarchy of the type (and, for v1, with the controller) is mounted; empty if not.
    static std::string Mount(const std::string& type, const std::string& controller)
    {
        std::ifstream mounts("/proc/self/mounts");
        for (std::string line; std::getline(mounts, line);) {
            std::istringstream fields(line);
            std::string device, where, fsType, options;
            fields >> device >> where >> fsType >> options;
            if (fsType != type)
                continue;
            if (controller.empty() || ("," + options + ",").find("," + controller + ",") != std::string::npos)
                return where;
        }
        return "";
    }
    // This process's group in the hierarchy of the controller (v2: the one with none), as
    // /proc/self/cgroup gives it; empty for the root.
    static std::string OwnPath(const std::string& controller)
    {
        std::ifstream groups("/proc/self/cgroup");
        for (std::string line; std::getline(groups, line);) {
            const size_t first = line.find(':'), second = line.find(':', first + 1);
            if (first == std::string::npos || second == std::string::npos)
                continue;
            const std::string controllers = line.substr(first + 1, second - first - 1);
            const std::string path = line.substr(second + 1);
            if (controller.empty() ? line.compare(0, first + 1, "0:") == 0 && controllers.empty()
                                   : ("," + controllers + ",").find("," + controller + ",") != std::string::npos)
                return path == "/" ? std::string() : path;
        }
        return "";
    }

    bool m_v1 = false;
    std::string m_home;  // the group this process was in
    std::string m_path;  // the group made; empty when none could be
};

}  // namespace bench
