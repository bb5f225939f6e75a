// The fixture and the shared checks of the server-client tests: keys, the lobby's pool, the log, a hall.
#pragma once

#include <gtest/gtest.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CallLog.h"
#include "foundation/base/Log.h"
#include "foundation/config/DeploymentSettings.h"
#include "foundation/indir/IndirConnect.h"
#include "foundation/indir/IndirPool.h"
#include "foundation/indir/IndirPoolSink.h"
#include "lobby/clients/LinkClient.h"
#include "tools/testkit/EventDeadline.h"
#include "tools/testkit/LogLines.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tests/support/TestClock.h"
#include "tools/hallsim/HallRole.h"
#include "tools/hallsim/SimBody.h"

constexpr int kWaitMs = kEventDeadlineMs;

// The lobby's pool sink when it listens for game clients: hands each accepted link on.
class AcceptSink : public IIndirPoolSink {
public:
    std::function<void(IIndirConnect*)> onAccept;
    void OnAccept(IIndirConnect* connect) override
    {
        if (onAccept)
            onAccept(connect);
    }
};

class ClientTest : public ::testing::Test {
protected:
    // tickScale: tick seconds per real second.
    explicit ClientTest(uint64_t tickScale = 100) : clock(1700000000, tickScale)
    {
        LogInit("clienttest", 1, LOG_DEBUG, &lines);
        RAND_bytes(keys.key, sizeof(keys.key));
        RAND_bytes(keys.iv, sizeof(keys.iv));
        DeploymentSettings settings{};
        std::memcpy(settings.key, keys.key, sizeof(settings.key));
        std::memcpy(settings.iv, keys.iv, sizeof(settings.iv));
        settings.digestSuffix = "@suffix";
        SetDeploymentSettings(&settings);
        pool.reset(CreateIndirPool());
    }
    ~ClientTest() override
    {
        StopPool();
        SetDeploymentSettings(nullptr);
        LogClose();
    }

    // Starts the pool: with a loopback listener for game clients when asked.
    bool StartPool(bool listen = false)
    {
        if (!pool)
            return false;
        pool->SetSink(&acceptSink, 3);
        return pool->Start(listen ? IIndirPool::kAnyPort : 0, 10, 10);
    }
    // No call-back comes after this; clients may then be deleted.
    void StopPool()
    {
        if (pool)
            pool->Stop();
    }

    // Connects a client to a hall role as the main window does and waits for the handshake.
    bool Attach(CLinkClient& client, hallsim::HallRole& role, bool reconnect = false)
    {
        const int before = role.LinkCount();
        IIndirConnect* connect = pool->Connect("127.0.0.1", role.Port(), reconnect);
        if (!connect)
            return false;
        client.SetConnection(connect);
        if (!connect->SetCallback(&client))
            return false;
        hallsim::SimLink* link = role.WaitLink(before, kWaitMs);
        return link && link->WaitKeyDone(kWaitMs);
    }

    // Starts the pool and the hall, attaches the client (its sink already set), waits until the
    // log has its connect call and clears the log.
    void ConnectToHall(CLinkClient& client, hallsim::HallRole& hall, CallLog& log, const std::string& connectCall)
    {
        ASSERT_TRUE(StartPool());
        ASSERT_TRUE(hall.Start());
        ASSERT_TRUE(Attach(client, hall));
        ASSERT_FALSE(log.WaitFor(connectCall).empty());
        log.Clear();
    }

    // By default one tick second lasts 10 ms: reconnect passes come within a fraction of a second.
    TestClock clock;
    TempProgramFolder folder;
    LogLines lines;
    hallsim::SimKeys keys;
    AcceptSink acceptSink;
    std::unique_ptr<IIndirPool> pool;
};

// Four int32 values as one body, the way most small records travel.
inline std::vector<uint8_t> Ints(std::initializer_list<int32_t> values)
{
    hallsim::BodyWriter body;
    for (int32_t value : values)
        body.I32(value);
    return body.Data();
}

// Pushes a message, then a marker the client reports with a call that starts with markerCall,
// and returns the other calls the log got until the marker's.
inline std::vector<std::string> CallsBeforeMarker(hallsim::HallRole& hall, CallLog& log, int id,
                                                  const std::vector<uint8_t>& body, int markerId,
                                                  const std::vector<uint8_t>& markerBody, const std::string& markerCall)
{
    log.Clear();
    hall.Push(id, body);
    hall.Push(markerId, markerBody);
    log.WaitFor(markerCall);
    std::vector<std::string> calls = log.Calls();
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [&](const std::string& call) { return call.rfind(markerCall, 0) == 0; }),
                calls.end());
    return calls;
}

// One sender of a client and the body the hall must decode from it.
template <typename Client> struct ClientSendCase {
    const char* name;
    std::function<bool(Client&)> send;
    int id;
    std::vector<uint8_t> body;
};

// Runs every send and checks that the hall got its body with header values 0, the n-th case of
// an id in the id's n-th frame. Returns how many frames of each id were checked.
template <typename Client>
std::map<int, int> ExpectSendsDecoded(Client& client, hallsim::HallRole& hall,
                                      const std::vector<ClientSendCase<Client>>& cases)
{
    std::map<int, int> seen;
    for (const ClientSendCase<Client>& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.send(client)) {
            ADD_FAILURE() << "the send was refused";
            break;
        }
        hallsim::Frame frame;
        if (!hall.WaitFor(c.id, kWaitMs, &frame, seen[c.id]++)) {
            ADD_FAILURE() << "the hall got no frame " << c.id;
            break;
        }
        EXPECT_EQ(frame.body, c.body);
        EXPECT_EQ(std::vector<int32_t>(frame.h, frame.h + 4), (std::vector<int32_t>{0, 0, 0, 0}));
    }
    return seen;
}

// Every send fails, as without a connection.
template <typename Client> void ExpectSendsRefused(Client& client, const std::vector<ClientSendCase<Client>>& cases)
{
    for (const ClientSendCase<Client>& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.send(client));
    }
}
