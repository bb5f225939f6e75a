// Process controls linked by a socket pair in one process: both kinds both ways, limits, checks.
#include "lobby/process/ProcessControl.h"

#include "tools/fixtures/WinTestApp.h"

#include <sys/socket.h>

#include <string>
#include <vector>

namespace {

// Joins two process controls in one process by the two ends of a socket pair, so that a packet
// sent through one control's peer handle comes out at the other control's sink. The sinks copy
// what they are handed into records, and the tests compare those records with what was sent.
// Packets over the link arrive through the event loop, so a test pumps until the expected number
// is there before it reads a record, and pumps a fixed time to show that nothing more comes. Some
// tests leave the link aside and address a control by its window, even with packets built by hand.
struct Received {
    WORD mainId;
    WORD subId;
    std::string data;
    HWND sender;
};

// A sink that records what its control hands it.
class RecordingSink : public IProcessControlSink {
public:
    // The sink is a member of the fixture, so a release must not delete it.
    void Release() override {}
    void* QueryInterface(const GUID* id, DWORD version) override
    {
        // The cast to the interface comes before the conversion to void*, so that the caller may
        // cast the pointer back to that interface.
        if (IsAcceptedInterfaceVersion(version) && (*id == IID_IProcessControlSink || *id == IID_IUnknownEx))
            return static_cast<IProcessControlSink*>(this);
        return nullptr;
    }
    bool OnProcessControlData(WORD mainId, WORD subId, const void* data, WORD size, HWND sender) override
    {
        // Copies the bytes by their size, so zero bytes inside the data survive. A null pointer is
        // replaced by an empty literal, which fits a packet of size 0.
        received.push_back({mainId, subId,
                            std::string(static_cast<const char*>(data) ? static_cast<const char*>(data) : "", size),
                            sender});
        return true;
    }
    std::vector<Received> received;
};

// Builds the linked pair anew for each test. A fatal failure in SetUp skips the test body but
// still runs TearDown, which is why the controls start as null and are checked before their
// release.
class ProcessControlTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        for (int i = 0; i < 2; ++i) {
            m_controls[i] = static_cast<IProcessControl*>(
                CreateProcessControl(&IID_IProcessControl, kProcessInterfaceVersion));
            ASSERT_NE(m_controls[i], nullptr);
            ASSERT_TRUE(m_controls[i]->SetSink(&m_sinks[i]));
            ASSERT_TRUE(m_controls[i]->Create());
        }
        // SOCK_SEQPACKET keeps the packet boundaries, so one send is one receive on the other
        // side.
        int ends[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
        // m_peerOf[i] is how control i names the other one's window.
        m_peerOf[0] = AttachCopyDataLink(ends[0], m_controls[0]->GetControlWindow());
        // A packet control 0 sends to m_peerOf[0] leaves by ends[0], arrives at ends[1] and is
        // handed to control 1, which sees m_peerOf[1] as its sender.
        m_peerOf[1] = AttachCopyDataLink(ends[1], m_controls[1]->GetControlWindow());
        ASSERT_NE(m_peerOf[0], nullptr);
        ASSERT_NE(m_peerOf[1], nullptr);
    }
    void TearDown() override
    {
        // The links deliver to the controls' windows, so they are closed before the controls are
        // released.
        CloseCopyDataLink(m_peerOf[0]);
        CloseCopyDataLink(m_peerOf[1]);
        for (IProcessControl* control : m_controls)
            if (control)
                control->Release();
    }

    IProcessControl* m_controls[2] = {};
    // The controls hold pointers to these sinks; TearDown releases the controls while the sinks
    // still exist.
    RecordingSink m_sinks[2];
    HWND m_peerOf[2] = {};
};

TEST_F(ProcessControlTest, BothKindsTravelBothWaysAndNameTheSender)
{
    ASSERT_TRUE(m_controls[0]->SendDataImmediate(m_peerOf[0], 1, 18002, "abc", 3));
    ASSERT_TRUE(m_controls[0]->SendData(m_peerOf[0], 3, 18040, "defg", 4));
    ASSERT_TRUE(m_controls[1]->SendCommand(m_peerOf[1], 2, 1));
    // Waits for both directions at once: two packets at control 1 and one at control 0.
    ASSERT_TRUE(PumpUntil([&] { return m_sinks[1].received.size() == 2 && m_sinks[0].received.size() == 1; }));

    EXPECT_EQ(m_sinks[1].received[0].mainId, 1);
    EXPECT_EQ(m_sinks[1].received[0].subId, 18002);
    EXPECT_EQ(m_sinks[1].received[0].data, "abc");
    EXPECT_EQ(m_sinks[1].received[0].sender, m_peerOf[1]);
    EXPECT_EQ(m_sinks[1].received[1].mainId, 3);
    EXPECT_EQ(m_sinks[1].received[1].data, "defg");
    EXPECT_EQ(m_sinks[1].received[1].sender, m_peerOf[1]);
    EXPECT_EQ(m_sinks[0].received[0].mainId, 2);
    // A command is a packet without data, so it arrives with an empty string.
    EXPECT_EQ(m_sinks[0].received[0].data, "");
}

TEST_F(ProcessControlTest, AWindowOfThisProcessIsReachedDirectly)
{
    HWND other = m_controls[1]->GetControlWindow();
    ASSERT_TRUE(m_controls[0]->SendDataImmediate(other, 5, 6, "x", 1));
    ASSERT_EQ(m_sinks[1].received.size(), 1u) << "an immediate packet is handled while the sender waits";
    // Without a link in between, the sender is the other control's own window, not a peer handle.
    EXPECT_EQ(m_sinks[1].received[0].sender, m_controls[0]->GetControlWindow());
    ASSERT_TRUE(m_controls[0]->SendData(other, 7, 8, "y", 1));
    EXPECT_EQ(m_sinks[1].received.size(), 1u) << "the asynchronous kind waits for the posted message";
    ASSERT_TRUE(PumpUntil([&] { return m_sinks[1].received.size() == 2; }));
    EXPECT_EQ(m_sinks[1].received[1].data, "y");
}

TEST_F(ProcessControlTest, DataUpToTheLimitIsSentAndBeyondItRefused)
{
    // With the 8 byte head, 10232 bytes of data make a packet of 10240. One byte more must be
    // refused by both kinds of send.
    std::string most(10232, 'm'), tooMuch(10233, 't');
    EXPECT_TRUE(m_controls[0]->SendData(m_peerOf[0], 1, 1, most.data(), static_cast<WORD>(most.size())));
    EXPECT_FALSE(m_controls[0]->SendData(m_peerOf[0], 1, 2, tooMuch.data(), static_cast<WORD>(tooMuch.size())));
    EXPECT_FALSE(
        m_controls[0]->SendDataImmediate(m_peerOf[0], 1, 3, tooMuch.data(), static_cast<WORD>(tooMuch.size())));
    ASSERT_TRUE(PumpUntil([&] { return !m_sinks[1].received.empty(); }));
    // Gives a refused packet time to show up, so that the count of one below means something.
    PumpFor(50);
    ASSERT_EQ(m_sinks[1].received.size(), 1u);
    EXPECT_EQ(m_sinks[1].received[0].data, most);
}

TEST_F(ProcessControlTest, NoTargetOrAClosedPeerIsRefused)
{
    EXPECT_FALSE(m_controls[0]->SendData(nullptr, 1, 1, "a", 1));
    // A made-up handle that is neither a window here nor a peer of a link.
    EXPECT_FALSE(m_controls[0]->SendCommand(reinterpret_cast<HWND>(uintptr_t(0x7777)), 1, 1));
    CloseCopyDataLink(m_peerOf[1]);
    // The other end learns of the close through the event loop, so the handle stays a peer until
    // the loop has run.
    ASSERT_TRUE(PumpUntil([&] { return !IsCopyDataPeer(m_peerOf[0]); }));
    EXPECT_FALSE(m_controls[0]->SendData(m_peerOf[0], 1, 1, "a", 1));
}

// A peer that sent its last packet (its closing notice) and went before the event loop read it:
// the packet still arrives, and the link ends after it.
TEST_F(ProcessControlTest, APeersLastPacketIsDeliveredAfterItWent)
{
    ASSERT_TRUE(m_controls[1]->SendCommand(m_peerOf[1], 2, 2));
    CloseCopyDataLink(m_peerOf[1]);
    EXPECT_TRUE(IsCopyDataPeer(m_peerOf[0])) << "its packet is still to be read";
    ASSERT_TRUE(PumpUntil([&] { return m_sinks[0].received.size() == 1; }));
    EXPECT_EQ(m_sinks[0].received[0].mainId, 2);
    EXPECT_EQ(m_sinks[0].received[0].subId, 2);
    ASSERT_TRUE(PumpUntil([&] { return !IsCopyDataPeer(m_peerOf[0]); }));
}

TEST_F(ProcessControlTest, MalformedPacketsAreRefusedAndNotDelivered)
{
    HWND window = m_controls[1]->GetControlWindow();
    HWND sender = m_controls[0]->GetControlWindow();
    // Goes round the send methods, which would build a proper packet, and hands raw bytes to the
    // control's window. SendMessage returns after the window has answered, so the local bytes live
    // long enough, and the result is the control's verdict.
    auto deliver = [&](std::vector<uint8_t> bytes, uintptr_t kind, HWND from) {
        COPYDATASTRUCT copy{kind, static_cast<DWORD>(bytes.size()), bytes.data()};
        return ::SendMessage(window, WM_COPYDATA, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&copy));
    };
    // version 1, size 9 (8 + one data byte), main 1, sub 1, one data byte
    std::vector<uint8_t> good = {1, 0, 9, 0, 1, 0, 1, 0, 'z'};
    // Ten bytes, while the size field still says 9.
    std::vector<uint8_t> oneByteMore = good;
    oneByteMore.push_back('!');
    std::vector<uint8_t> version2 = good;
    version2[0] = 2;
    EXPECT_EQ(deliver(oneByteMore, IDT_IMMEDIATE, sender), FALSE);
    EXPECT_EQ(deliver(version2, IDT_IMMEDIATE, sender), FALSE);
    // Six bytes are less than the 8 byte head, whatever the size field says.
    EXPECT_EQ(deliver({1, 0, 8, 0, 1, 0}, IDT_IMMEDIATE, sender), FALSE);
    // More data than a packet holds (10232 bytes), of either kind.
    std::vector<uint8_t> oversized(8 + 20000, 'x');
    oversized[0] = 1;
    oversized[1] = 0;
    // The size field must match the real length, so that the data limit is what refuses the
    // packet: 20008 is 0x4E28, stored as 0x28 and then 0x4E.
    oversized[2] = static_cast<uint8_t>(oversized.size() & 0xFF);
    oversized[3] = static_cast<uint8_t>(oversized.size() >> 8);
    EXPECT_EQ(deliver(oversized, IDT_ASYNCHRONISM, sender), FALSE);
    EXPECT_EQ(deliver(oversized, IDT_IMMEDIATE, sender), FALSE);
    EXPECT_EQ(deliver(good, IDT_ASYNCHRONISM, nullptr), FALSE) << "an unknown sender is not queued";
    EXPECT_EQ(deliver(good, 0x301, sender), TRUE) << "an unknown kind is ignored";
    PumpFor(50);
    EXPECT_TRUE(m_sinks[1].received.empty());

    // The unchanged packet from a known sender passes, which shows that the refusals above came
    // from what was altered.
    EXPECT_EQ(deliver(good, IDT_ASYNCHRONISM, sender), TRUE);
    ASSERT_TRUE(PumpUntil([&] { return m_sinks[1].received.size() == 1; }));
    EXPECT_EQ(m_sinks[1].received[0].data, "z");
}

TEST(CreateProcessControl, AnswersTheAcceptedIdsAndVersionsOnly)
{
    // This test has no fixture to set up the application, so it does so itself.
    EnsureWinApp();
    struct Case {
        const GUID* id;
        DWORD version;
        bool answered;
    } cases[] = {
        {&IID_IProcessControl, 0x06010100, true},      {&IID_IProcessControl, 0x06010000, true},
        {&IID_IUnknownEx, 0x06010100, true},           {&IID_IProcessControl, 0x06020000, false},
        {&IID_IProcessControl, 0x06010200, false},     {&IID_IProcessControl, 0x06010101, false},
        {&IID_IProcessManagerSink, 0x06010100, false},
    };
    for (const Case& c : cases) {
        // An answer carries a reference that the caller must release; a refused id or version
        // gives null.
        void* answer = CreateProcessControl(c.id, c.version);
        EXPECT_EQ(answer != nullptr, c.answered) << std::hex << c.version;
        if (answer)
            static_cast<IUnknownEx*>(answer)->Release();
    }
}

}  // namespace
