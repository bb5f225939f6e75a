// The session bus: D-Bus is told there is none only where the desktop has none to find.
#include "lobby/startup/SessionBus.h"

#include "tools/testkit/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Sets or clears a variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// A listening socket at the path, as a user's bus is.
int ListenAt(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    return fd;
}

std::string Address()
{
    const char* value = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return value ? value : "(unset)";
}

TEST(SessionBus, DeclinedOnlyWhereNoBusIsNamedOrFound)
{
    TempProgramFolder withBus, withFile, empty;
    const int bus = ListenAt(withBus.Path() + "bus");
    withFile.WriteFile("bus", "not a socket");
    const struct {
        std::optional<std::string> address, runtimeDir;
        std::string expected;
    } cases[] = {
        {"unix:path=/run/user/1000/bus", std::nullopt, "unix:path=/run/user/1000/bus"},
        {"unix:path=/run/user/1000/bus", empty.Path(), "unix:path=/run/user/1000/bus"},
        {std::nullopt, withBus.Path(), "(unset)"},  // D-Bus finds the user's bus there itself
        {std::nullopt, withFile.Path(), "disabled:"},
        {std::nullopt, empty.Path(), "disabled:"},
        {std::nullopt, std::nullopt, "disabled:"},
        {"", std::nullopt, "disabled:"},
    };
    for (const auto& c : cases) {
        ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", c.address);
        ScopedVariable runtimeDir("XDG_RUNTIME_DIR", c.runtimeDir);
        DeclineSessionBusLaunch();
        EXPECT_EQ(Address(), c.expected) << c.address.value_or("(unset)") << " " << c.runtimeDir.value_or("(unset)");
    }
    close(bus);
}

}  // namespace
