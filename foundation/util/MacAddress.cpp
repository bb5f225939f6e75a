// The machine's network-card address as text, from the system's list of network interfaces.
#include "MacAddress.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace {

// Finds a network-card address by walking the interface folder, where each interface is a
// sub-folder with small text files such as type, address and ifindex. ListInterfaces does the
// reading and filtering; the public functions only choose from its result, physical cards first
// and then whatever else has an address. The folder's path is the one piece of shared state and is
// guarded by g_rootLock.
constexpr int kLoopbackType = 772;  // ARPHRD_LOOPBACK

std::mutex g_rootLock;
std::string g_root = "/sys/class/net";

// Hands out a copy, so a scan keeps the folder it started with even if SetNetClassRoot runs
// meanwhile.
std::string Root()
{
    std::lock_guard<std::mutex> lock(g_rootLock);
    return g_root;
}

// A file that cannot be opened reads as an empty line, which the callers treat as a missing value.
std::string ReadLine(const std::string& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

struct Interface {
    int32_t index = 0;
    bool physical = false;
    std::string mac;
};

// "aa:bb:cc:dd:ee:ff" to the MAC text; empty for anything else or an all-zero address.
std::string MacText(const std::string& address)
{
    unsigned int bytes[6];
    char end;
    // The trailing %c catches excess text: exactly six bytes give 6, a longer address gives 7 and
    // a shorter one less than 6, and both of those are refused.
    if (std::sscanf(address.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &bytes[0], &bytes[1], &bytes[2], &bytes[3], &bytes[4],
                    &bytes[5], &end) != 6)
        return std::string();
    if ((bytes[0] | bytes[1] | bytes[2] | bytes[3] | bytes[4] | bytes[5]) == 0)
        return std::string();
    char text[18];
    std::snprintf(text, sizeof(text), "%02X.%02X.%02X.%02X.%02X.%02X", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
                  bytes[5]);
    return text;
}

// The interfaces that have an address, loopback left out.
std::vector<Interface> ListInterfaces()
{
    std::vector<Interface> found;
    std::string root = Root();
    DIR* dir = opendir(root.c_str());
    if (!dir)
        return found;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string folder = root + "/" + name + "/";
        std::string type = ReadLine(folder + "type");
        // An entry without a readable type is no interface folder and is passed over like
        // loopback.
        if (type.empty() || std::atoi(type.c_str()) == kLoopbackType)
            continue;
        Interface item;
        item.mac = MacText(ReadLine(folder + "address"));
        if (item.mac.empty())
            continue;
        item.index = std::atoi(ReadLine(folder + "ifindex").c_str());
        struct stat st;
        // Only the existence of the "device" entry counts; its content is not read.
        item.physical = stat((folder + "device").c_str(), &st) == 0;
        found.push_back(item);
    }
    closedir(dir);
    return found;
}

std::string PickFromMap(const std::map<int32_t, std::string>& macs)
{
    auto zero = macs.find(0);
    if (zero != macs.end())
        return zero->second;
    return macs.empty() ? std::string() : macs.begin()->second;
}

}  // namespace

std::string GetMacAddress()
{
    char buffer[32];
    if (GetMacFromNetworkCards(buffer, sizeof(buffer)) == 0)
        return buffer;
    std::string mac = PickFromMap(ReadMacsByNetbios());
    if (mac.empty())
        mac = PickFromMap(ReadMacsByAdaptersInfo());
    return mac;
}

int32_t GetMacFromNetworkCards(char* buffer, size_t size)
{
    // The text needs 17 characters and a terminator, so 18 is the smallest size accepted.
    if (!buffer || size <= 17)
        return -1;
    const Interface* best = nullptr;
    std::vector<Interface> interfaces = ListInterfaces();
    for (const Interface& item : interfaces) {
        // best points into interfaces, which must therefore stay unchanged until the text has been
        // copied out.
        if (item.physical && (!best || item.index < best->index))
            best = &item;
    }
    if (!best)
        return -1;
    std::snprintf(buffer, size, "%s", best->mac.c_str());
    return 0;
}

std::map<int32_t, std::string> ReadMacsByNetbios()
{
    return {};
}

std::map<int32_t, std::string> ReadMacsByAdaptersInfo()
{
    std::map<int32_t, std::string> macs;
    for (const Interface& item : ListInterfaces())
        macs.emplace(item.index, item.mac);
    return macs;
}

void SetNetClassRoot(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(g_rootLock);
    g_root = folder.empty() ? "/sys/class/net" : folder;
}
