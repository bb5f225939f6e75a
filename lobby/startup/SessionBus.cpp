// The desktop session's message bus as the lobby expects to find it.
#include "lobby/startup/SessionBus.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

void DeclineSessionBusLaunch()
{
    if (IsSet("DBUS_SESSION_BUS_ADDRESS"))
        return;
    // Without an address D-Bus first tries the user's bus at $XDG_RUNTIME_DIR/bus.
    struct stat bus {};
    if (IsSet("XDG_RUNTIME_DIR") && stat((std::string(std::getenv("XDG_RUNTIME_DIR")) + "/bus").c_str(), &bus) == 0 &&
        S_ISSOCK(bus.st_mode))
        return;
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}
