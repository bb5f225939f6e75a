// Process-wide state that the lobby's start-up sets and its windows read.
#include "lobby/startup/LobbyGlobals.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unistd.h>

namespace {

// Keeps the process-wide values behind getters and setters, with a different threading rule for
// each group: the check is an atomic pointer, the avatar counts have no guard, and the address and
// location numbers share one mutex. GetPublicAddressText returns a copy made under that mutex, so
// its callers hold nothing that a later write could change.
std::atomic<SensitiveWordCheck> g_check{nullptr};
AvatarCounts g_counts;

std::mutex g_addressLock;
std::string g_address;
int32_t g_city = 0;
int32_t g_provider = 0;

}  // namespace

SensitiveWordCheck GetSensitiveWordCheck()
{
    return g_check.load();
}

void SetSensitiveWordCheck(SensitiveWordCheck check)
{
    g_check.store(check);
}

const AvatarCounts& GetAvatarCounts()
{
    return g_counts;
}

void SetAvatarCounts(const AvatarCounts& counts)
{
    g_counts = counts;
}

int32_t ClampLobbyLogoCount(int32_t count)
{
    if (count > 25)
        return 25;
    // 4 is the floor as well as the default: -1, 0 and 4 all give 4, while 5 stays 5.
    return count <= 4 ? 4 : count;
}

int32_t ClampPreloadCount(int32_t count)
{
    return std::clamp<int32_t>(count, 0, 300);
}

std::string LobbyLogName()
{
    return "lobby_" + std::to_string(getpid());
}

std::string GetPublicAddressText()
{
    std::lock_guard<std::mutex> hold(g_addressLock);
    return g_address;
}

int32_t GetCityNumber()
{
    std::lock_guard<std::mutex> hold(g_addressLock);
    return g_city;
}

int32_t GetProviderNumber()
{
    std::lock_guard<std::mutex> hold(g_addressLock);
    return g_provider;
}

void SetPublicAddressText(const std::string& text)
{
    std::lock_guard<std::mutex> hold(g_addressLock);
    g_address = text;
}

void SetIpLocation(int32_t city, int32_t provider)
{
    std::lock_guard<std::mutex> hold(g_addressLock);
    g_city = city;
    g_provider = provider;
}
