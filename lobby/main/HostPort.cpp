// Address texts of the form host, colon, port.
#include "HostPort.h"

#include <cstring>
#include <vector>

#include "foundation/base/SystemUtil.h"

// SplitHostPort parses into locals and writes its outputs only once every check has passed;
// ParseRelayTarget builds on it to fill the fixed-size record.
bool SplitHostPort(const std::string& text, std::string* host, int32_t* port)
{
    std::vector<std::string> parts;
    SplitString(text, ':', &parts);
    // Five digits at most keep the value within 99999, so it cannot overflow before the range
    // check.
    if (parts.size() != 2 || parts[1].empty() || parts[1].size() > 5)
        return false;
    int32_t value = 0;
    for (char c : parts[1]) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535)
        return false;
    *host = parts[0];
    *port = value;
    return true;
}

bool ParseRelayTarget(const std::string& text, RelayTarget* target)
{
    // Clearing first also supplies the terminating zero, which strncpy omits when it cuts a long
    // host.
    std::memset(target, 0, sizeof *target);
    std::string host;
    int32_t port = 0;
    if (!SplitHostPort(text, &host, &port))
        return false;
    std::strncpy(target->address, host.c_str(), sizeof target->address - 1);
    target->port = static_cast<uint16_t>(port);
    return true;
}
