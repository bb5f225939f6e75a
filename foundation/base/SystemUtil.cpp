// Small process-wide helpers: the program folder, text splitting, folders, sleeping, ticks.
#include "SystemUtil.h"

#include "Clock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <malloc.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::mutex g_moduleLock;
std::string g_moduleOverride;
std::atomic<uint32_t> g_moduleVersion{0};

std::string ExecutableFolder()
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return "./";
    // readlink adds no terminating zero, so the length it returned bounds the string.
    std::string full(path, static_cast<size_t>(n));
    // "/opt/app/server" has its last "/" at index 8, so the first 9 characters, "/opt/app/", are
    // kept.
    return full.substr(0, full.rfind('/') + 1);
}

}  // namespace

std::string GetModulePath()
{
    {
        std::lock_guard<std::mutex> lock(g_moduleLock);
        if (!g_moduleOverride.empty())
            return g_moduleOverride;
    }
    // Worked out once, on the first call that finds no override; clearing the override later comes
    // back to this same value.
    static const std::string folder = ExecutableFolder();
    return folder;
}

void SetModulePath(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(g_moduleLock);
    g_moduleOverride = folder;
    if (!g_moduleOverride.empty() && g_moduleOverride.back() != '/')
        g_moduleOverride += '/';
    // Raised after the folder is stored, so a caller that sees the new count and then asks
    // GetModulePath does not get the older folder.
    g_moduleVersion.fetch_add(1, std::memory_order_release);
}

uint32_t ModulePathVersion()
{
    return g_moduleVersion.load(std::memory_order_acquire);
}

int32_t StrToLong32(const char* text, char** end, int base)
{
    const long value = std::strtol(text, end, base);
    // Where long has 64 bits, "3000000000" parses without overflow and is cut to 2147483647 here.
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

void SplitString(std::string text, char separator, std::vector<std::string>* out)
{
    // Swapping with a fresh vector also gives up the old capacity. text is a copy, so it may come
    // from an element of *out.
    std::vector<std::string>().swap(*out);
    if (text.empty())
        return;
    // The added separator closes the last piece: "a,,b" gives "a", "" and "b", and "a," gives "a"
    // and "".
    text += separator;
    std::string piece;
    for (char c : text) {
        if (c == separator) {
            out->push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
}

bool EnsureFolder(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return true;
    // EEXIST means another thread or process made it between the stat and the mkdir.
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

void SleepMs(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms == 0 ? 1 : ms));
}

uint32_t GetTickSeconds()
{
    // The cast comes before the division, so the seconds run up to 4294967 and then fall back to 0
    // with the millisecond count.
    return static_cast<uint32_t>(GetTickMs()) / 1000;
}

uint32_t MsToNextTickSecond()
{
    return MsToTickSecondsAhead(1);
}

uint32_t MsToTickSecondsAhead(uint32_t changes)
{
    const uint64_t ms = static_cast<uint32_t>(GetTickMs());
    // The whole second asked for, or the wrap of the 32-bit count, whichever comes first.
    const uint64_t whole = uint64_t(1000) * (std::max<uint32_t>(changes, 1) - 1);
    // At tick 12345 with changes 3, whole is 2000 and the result 2000 + 1000 - 345 = 2655, which
    // lands on 15000. Second 4294967 lasts only 296 ms, which is where the wrap bound takes over.
    const uint64_t ahead = std::min<uint64_t>(whole + 1000 - ms % 1000, (uint64_t(1) << 32) - ms);
    return static_cast<uint32_t>(std::min<uint64_t>(std::max<uint64_t>(TickWaitMs(ahead), 1), UINT32_MAX));
}

void ReleaseFreedMemory()
{
    malloc_trim(0);
}
