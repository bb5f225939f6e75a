// Address texts of the form host, colon, port, and the relay targets made from them.
#include <gtest/gtest.h>

#include "lobby/main/HostPort.h"

namespace {

// Runs each text through SplitHostPort and ParseRelayTarget, expecting both to accept or refuse it
// alike, then checks that an overlong host is shortened rather than refused.
TEST(HostPortTest, OnlyOneColonAndAPortFrom1To65535AreAccepted)
{
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int32_t port;
    } cases[] = {
        {"192.168.1.20:7000", true, "192.168.1.20", 7000},
        {"relay.example.test:65535", true, "relay.example.test", 65535},
        {"10.0.0.1:1", true, "10.0.0.1", 1},
        {"192.168.1.20", false, "", 0},
        {"192.168.1.20:7000:1", false, "", 0},
        {"host:abc", false, "", 0},
        {"host:0", false, "", 0},
        {"host:70000", false, "", 0},
        {"host:-1", false, "", 0},
        {"host:", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string host;
        int32_t port = 0;
        EXPECT_EQ(SplitHostPort(c.text, &host, &port), c.ok);
        // After a refusal the host and port outputs go unchecked, so the table sets no rule for
        // them.
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
        RelayTarget target;
        EXPECT_EQ(ParseRelayTarget(c.text, &target), c.ok);
        // Checked for refused texts too: "host:70000" must leave an empty address and port 0, not
        // a half-filled target.
        EXPECT_STREQ(target.address, c.host);
        EXPECT_EQ(target.port, c.port);
        EXPECT_EQ(target.value1, 0);
        EXPECT_EQ(target.value2, 0);
    }
}

TEST(HostPortTest, RelayTargetKeepsAtMost19CharactersOfTheHost)
{
    RelayTarget target;
    ASSERT_TRUE(ParseRelayTarget("a-very-long-relay-host-name.test:7000", &target));
    // The 32-character host is cut to its first 19, yet the call succeeds and the port behind the
    // cut is still read.
    EXPECT_STREQ(target.address, "a-very-long-relay-h");
    EXPECT_EQ(target.port, 7000);
}

}  // namespace
