// The public-address lookup: the page and reply parsing, and the thread against a loopback server.
#include "lobby/startup/PublicAddressLookup.h"

#include "lobby/startup/LobbyGlobals.h"
#include "tools/testkit/EventDeadline.h"
#include "tools/testkit/HttpTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Checks a lookup that goes in two steps: an address in brackets is cut out of a page, then city
// and provider numbers are read from a JSON reply asked for with that address. The parsers are
// tried on literal texts, the thread against a local HTTP server. The thread leaves its results in
// globals shared by the whole process, so its tests reset what they check before starting it.
TEST(PublicAddressLookup, PageLinesGiveTheAddressOnlyWhenItIsADottedAddress)
{
    struct Case {
        const char* page;
        const char* expected;
    } cases[] = {
        {"<html>\n  您的IP地址是：[203.0.113.7] 来自某地  \n</html>", "203.0.113.7"},
        {"[1.1.1.1]\n您的IP地址是 [10.0.0.1]\n您的IP地址是 [10.0.0.2]", "10.0.0.1"},
        {"您的IP地址是 [1234567890123456789]", ""},  // 19 characters
        {"您的IP地址是 [123.123.123.123.12]", ""},  // 18 characters, not an address
        {"您的IP地址是 [x.y&z=1]", ""},
        {"您的IP地址是 10.0.0.1", ""},  // no brackets
        {"您的IP地址是 [10.0.0.1", ""},
        {"nothing here\n[10.0.0.1]", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParsePublicIpPage(c.page), c.expected) << c.page;
}

TEST(PublicAddressLookup, JsonValuesAndLocationNumbers)
{
    std::string reply =
        R"({"ip":"203.0.113.7","country":"CN","area":"","region":"X","city_id":"110100","isp_id":"100017"})";
    EXPECT_EQ(ExtractJsonValue(reply, "ip"), "203.0.113.7");
    EXPECT_EQ(ExtractJsonValue(reply, "area"), "");
    EXPECT_EQ(ExtractJsonValue(reply, "missing"), "");
    // Only quoted values are read: the bare number 5 gives the same result as a key that isn't
    // there.
    EXPECT_EQ(ExtractJsonValue(R"({"ip": 5})", "ip"), "");

    int32_t city = -1, provider = -1;
    ParseIpLocation(reply, &city, &provider);
    EXPECT_EQ(city, 110100);
    EXPECT_EQ(provider, 100017);
    // city still holds 110100 from the reply before, so the 0 shows that both outputs are written
    // even when a key is absent.
    ParseIpLocation(R"({"ip":"1.2.3.4","isp_id":"7"})", &city, &provider);
    EXPECT_EQ(city, 0) << "a reply without city_id";
    EXPECT_EQ(provider, 7);
    ParseIpLocation("{\"city_id\":\"abc\"}\n{\"city_id\":\"12\"}\n", &city, &provider);
    EXPECT_EQ(city, 12) << "the last line holding the key wins";
}

TEST(PublicAddressLookup, ThreadAsksThePageThenTheLocationWithTheAddress)
{
    // Values left by an earlier test would satisfy the wait below at once.
    SetPublicAddressText("");
    SetIpLocation(0, 0);
    HttpTestServer server;
    server.AddFile("/ip", "您的IP地址是 [198.51.100.23]\n");
    server.AddFile("/service/getIpInfo.php", "{\"city_id\":\"5\",\"isp_id\":\"6\"}");
    CPublicAddressLookup lookup(server.Url("/ip"), server.Url(""));
    ASSERT_TRUE(lookup.Start());
    WaitUntil([] { return GetProviderNumber() != 0; });
    // The thread is stopped before its results are read, so it can't change them during the
    // checks.
    lookup.Stop(5000);
    EXPECT_EQ(GetPublicAddressText(), "198.51.100.23");
    EXPECT_EQ(GetCityNumber(), 5);
    EXPECT_EQ(GetProviderNumber(), 6);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].target, "/service/getIpInfo.php?ip=198.51.100.23");
}

TEST(PublicAddressLookup, StoppingEndsASlowTransferPromptly)
{
    SetPublicAddressText("");
    HttpTestServer server;
    // 4,000 bytes at 10 every 200 ms make 400 steps, hence the 80 seconds.
    server.AddSlow("/ip", std::string(4000, 'x'), 10, 200);  // would take 80 s
    CPublicAddressLookup lookup(server.Url("/ip"), "");
    ASSERT_TRUE(lookup.Start());
    // Stopping only after the request has arrived makes sure that a transfer is really under way.
    ASSERT_TRUE(WaitUntil([&] { return server.RequestCount("/ip") > 0; }));
    // 20 seconds lie above the 10 that Stop may take and well below the 80 of the full body.
    EventDeadline bound(20000);
    lookup.Stop(10000);
    EXPECT_FALSE(bound.Passed()) << "bounded by the stop, never by the 80-second body";
    EXPECT_EQ(GetPublicAddressText(), "");
}

TEST(LobbyGlobals, LogoCountsAreClamped)
{
    // The range is 4 to 25: 0 and -3 rise to 4, 30 falls to 25, and both ends stay as they are.
    struct Case {
        int32_t given, lobby;
    } cases[] = {{0, 4}, {4, 4}, {5, 5}, {25, 25}, {30, 25}, {-3, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(ClampLobbyLogoCount(c.given), c.lobby) << c.given;
    EXPECT_EQ(ClampPreloadCount(-1), 0);
    EXPECT_EQ(ClampPreloadCount(300), 300);
    // The limit is 300, however large the number given.
    EXPECT_EQ(ClampPreloadCount(2000000000), 300);
}

}  // namespace
