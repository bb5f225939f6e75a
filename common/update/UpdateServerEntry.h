// One update server as the scripts add it and the pipe carries it.
#pragma once

#include <cstdint>
#include <string>

struct UpdateServerEntry {
    std::string name;  // empty for every entry in this system
    std::string address;  // host name or dotted IPv4 address, optionally with scheme, port and path
    int32_t type = 0;  // compared with the preferred type when ordering
    int32_t extra = 0;  // carried along, not used by the ordering
};
