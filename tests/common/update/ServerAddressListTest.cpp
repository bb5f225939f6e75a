// Tests of the update-server order: groups, random leads with a fixed seed, duplicates.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "common/update/ServerAddressList.h"

namespace {

// Builds the entries under test from address and type pairs. The first field stays empty and the
// last stays 0, so the tests vary only the address and the type.
std::vector<UpdateServerEntry> Entries(std::initializer_list<std::pair<const char*, int32_t>> list)
{
    std::vector<UpdateServerEntry> entries;
    for (const auto& [address, type] : list) {
        entries.push_back(UpdateServerEntry{"", address, type, 0});
    }
    return entries;
}

// Drains the list through PopNext until it returns an empty string, which serves as the end mark.
// The list is taken by reference, so the caller's list is used up afterwards. An entry with an
// empty address would end the loop early.
std::vector<std::string> PopAll(CServerAddressList& list)
{
    std::vector<std::string> out;
    for (std::string address = list.PopNext(); !address.empty(); address = list.PopNext()) {
        out.push_back(address);
    }
    return out;
}

TEST(ServerAddressListTest, RecognisesDottedQuadsAnywhere)
{
    // The flag is the expected IsHostName result: false as soon as a dotted quad is found anywhere
    // in the text, even as part of a longer run of digits.
    const std::pair<const char*, bool> cases[] = {
        {"192.168.1.1", false},
        {"http://10.0.0.1:8080/update/", false},
        {"http://update.example.com/files/1.2.3.4/", false},  // a quad in the path
        {"999.1.1.1", false},  // holds 99.1.1.1
        {"256.1.1.1", false},  // holds 56.1.1.1
        {"update-host", true},
        {"http://update.example.com:8080/a/b", true},
        {"1.2.3", true},
        {"a.b.c.d", true},
        {"", true},
    };
    for (const auto& [address, hostName] : cases) {
        EXPECT_EQ(IsHostName(address), hostName) << address;
    }
}

TEST(ServerAddressListTest, FirstUseFromSeveralThreadsAtOnce)
{
    std::vector<std::thread> threads;
    // One counter for each thread, as int and not bool: a std::vector<bool> packs its elements
    // into shared words, so threads writing neighbouring elements would race.
    std::vector<int> hostNames(6, 0);
    for (size_t t = 0; t < hostNames.size(); ++t) {
        threads.emplace_back([&hostNames, t] {
            for (int i = 0; i < 200; ++i) {
                // Even turns ask about a host name and odd turns about an address, so 200 turns
                // must add exactly 100 to the counter of this thread.
                hostNames[t] += IsHostName(i % 2 == 0 ? "update-host" : "10.0.0.1") ? 1 : 0;
            }
        });
    }
    // The counters may be read only after the joins. A std::thread that is still joinable when
    // destroyed also ends the process.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(hostNames, std::vector<int>(6, 100));
}

TEST(ServerAddressListTest, OrdersHostNamesThenPreferredThenOtherIpv4)
{
    auto entries = Entries({{"host-a", 1}, {"10.0.0.1", 2}, {"10.0.0.2", 1}, {"host-b", 1}});
    std::set<std::string> leads;
    // The lead of each group depends on the seed, so the checks cover what holds for each of the
    // 32 seeds, and the leads are gathered to compare after the loop.
    for (uint32_t seed = 0; seed < 32; ++seed) {
        CServerAddressList list(entries, 1, seed);
        std::vector<std::string> order = PopAll(list);
        // An ASSERT, because the lines below index four elements.
        ASSERT_EQ(order.size(), 4u);
        leads.insert(order[0]);
        EXPECT_EQ((std::set<std::string>{order[0], order[1]}), (std::set<std::string>{"host-a", "host-b"}));
        EXPECT_EQ(order[2], "10.0.0.2");
        EXPECT_EQ(order[3], "10.0.0.1");
    }
    EXPECT_EQ(leads.size(), 2u);  // either host name may lead
}

TEST(ServerAddressListTest, FixedSeedGivesFixedOrder)
{
    auto entries = Entries({{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"1.1.1.1", 0}, {"2.2.2.2", 0}});
    // The leads follow the standard minimal-standard generator from the seed: 3716867 % 4 picks
    // "d" among the host names, 1175744256 % 2 picks "1.1.1.1" among the addresses.
    CServerAddressList list(entries, 0, 77);
    // The seed gives 77 * 48271 = 3716867, whose remainder by 4 is 3, the index of "d". The chosen
    // lead moves to the front of its group and the others keep their list order.
    EXPECT_EQ(list.GetOrdered(), (std::vector<std::string>{"d", "a", "b", "c", "1.1.1.1", "2.2.2.2"}));
}

TEST(ServerAddressListTest, OneEntryPerGroupHasOneOrder)
{
    auto entries = Entries({{"9.9.9.9", 3}, {"8.8.8.8", 1}, {"mirror", 3}});
    // No seed is passed, yet the order is certain because each group has one entry. "mirror" comes
    // first although its type 3 is not the preferred 1: the type sorts only the addresses.
    CServerAddressList list(entries, 1);
    EXPECT_EQ(PopAll(list), (std::vector<std::string>{"mirror", "8.8.8.8", "9.9.9.9"}));
    // A drained list keeps answering with an empty string.
    EXPECT_EQ(list.PopNext(), "");
}

TEST(ServerAddressListTest, LeadAddressHandedOutOnceOtherDuplicatesKept)
{
    auto entries = Entries({{"x", 0}, {"y", 0}, {"x", 0}});
    bool sawLeadX = false;
    bool sawLeadY = false;
    for (uint32_t seed = 0; seed < 32; ++seed) {
        CServerAddressList list(entries, 0, seed);
        std::vector<std::string> order = PopAll(list);
        long xs = std::count(order.begin(), order.end(), "x");
        if (order[0] == "x") {
            sawLeadX = true;
            // With "x" as lead, its second entry is dropped and two addresses remain of three.
            // With "y" as lead, both "x" entries stay, since only repeats of the lead are removed.
            EXPECT_EQ(order, (std::vector<std::string>{"x", "y"}));
        } else {
            sawLeadY = true;
            EXPECT_EQ(xs, 2);
            EXPECT_EQ(order, (std::vector<std::string>{"y", "x", "x"}));
        }
    }
    // Without this, a generator that picked the same lead for each seed would leave one of the two
    // branches untested.
    EXPECT_TRUE(sawLeadX && sawLeadY);
}

TEST(ServerAddressListTest, EmptyListHandsOutNothing)
{
    CServerAddressList list({}, 1);
    EXPECT_EQ(list.PopNext(), "");
    EXPECT_TRUE(list.GetOrdered().empty());
}

TEST(ServerAddressListTest, UnmatchedPreferredTypePutsAllIpv4Last)
{
    // No entry has the preferred type 0, so the preferred group is empty and both addresses fall
    // into the last group, where either may lead.
    auto entries = Entries({{"10.0.0.1", 1}, {"10.0.0.2", 1}, {"host", 1}});
    for (uint32_t seed = 0; seed < 8; ++seed) {
        CServerAddressList list(entries, 0, seed);
        std::vector<std::string> order = PopAll(list);
        ASSERT_EQ(order.size(), 3u);
        EXPECT_EQ(order[0], "host");
        EXPECT_EQ((std::set<std::string>{order[1], order[2]}), (std::set<std::string>{"10.0.0.1", "10.0.0.2"}));
    }
}

}  // namespace
