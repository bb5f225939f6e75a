// Tests of the MAC address text read from a fake interface folder.
#include "foundation/util/MacAddress.h"

#include "tools/testkit/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace {

// Builds a fake interface folder and checks which address the MAC functions choose from it. SetUp
// points the process-wide root at the temporary folder, AddInterface fills it, and each test then
// asks for the result. Physical cards win over virtual ones, and within a group the lowest
// interface index wins.
class MacAddressTest : public ::testing::Test {
protected:
    // This body runs before m_folder is destroyed, so the shared root does not stay on a deleted
    // folder.
    ~MacAddressTest() override { SetNetClassRoot(""); }
    void SetUp() override { SetNetClassRoot(m_folder.Path() + "net"); }

    void AddInterface(const std::string& name, int index, const std::string& address, bool physical, int type = 1)
    {
        std::string folder = "net/" + name + "/";
        m_folder.WriteFile(folder + "ifindex", std::to_string(index) + "\n");
        m_folder.WriteFile(folder + "address", address + "\n");
        m_folder.WriteFile(folder + "type", std::to_string(type) + "\n");
        // An entry below "device" is what marks a card as physical.
        if (physical)
            m_folder.WriteFile(folder + "device/uevent", "");
    }

    TempProgramFolder m_folder;
};

TEST_F(MacAddressTest, PhysicalCardsComeFirst)
{
    AddInterface("lo", 1, "00:00:00:00:00:00", false, 772);
    AddInterface("docker0", 2, "02:42:ac:11:00:02", false);
    AddInterface("wlan0", 7, "a4:5e:60:01:02:03", true);
    AddInterface("eth0", 4, "00:1a:2b:3c:4d:5e", true);
    // Physical and with a lower index than eth0, but an all-zero address is passed over.
    AddInterface("tun0", 3, "00:00:00:00:00:00", true);

    // 17 characters and the closing NUL; a size of 17 is refused below.
    char buffer[18];
    ASSERT_EQ(0, GetMacFromNetworkCards(buffer, sizeof(buffer)));
    EXPECT_STREQ("00.1A.2B.3C.4D.5E", buffer);
    EXPECT_EQ(-1, GetMacFromNetworkCards(buffer, 17));
    EXPECT_EQ(-1, GetMacFromNetworkCards(nullptr, 18));
    EXPECT_EQ("00.1A.2B.3C.4D.5E", GetMacAddress());

    auto adapters = ReadMacsByAdaptersInfo();
    EXPECT_EQ(
        (std::map<int32_t, std::string>{{2, "02.42.AC.11.00.02"}, {4, "00.1A.2B.3C.4D.5E"}, {7, "A4.5E.60.01.02.03"}}),
        adapters);
    EXPECT_TRUE(ReadMacsByNetbios().empty());
}

TEST_F(MacAddressTest, VirtualAdaptersAreTheLastSource)
{
    AddInterface("lo", 1, "00:00:00:00:00:00", false, 772);
    AddInterface("veth9", 9, "7e:00:00:00:00:09", false);
    AddInterface("br0", 5, "7e:00:00:00:00:05", false);
    char buffer[18];
    // The card lookup leaves virtual adapters out. GetMacAddress falls back to them and takes br0,
    // since index 5 comes before 9.
    EXPECT_EQ(-1, GetMacFromNetworkCards(buffer, sizeof(buffer)));
    EXPECT_EQ("7E.00.00.00.00.05", GetMacAddress());
}

TEST_F(MacAddressTest, NoAdapterGivesAnEmptyText)
{
    EXPECT_EQ("", GetMacAddress());
    AddInterface("lo", 1, "00:00:00:00:00:00", false, 772);
    AddInterface("bad", 2, "not an address", true);
    EXPECT_EQ("", GetMacAddress());
}

}  // namespace
