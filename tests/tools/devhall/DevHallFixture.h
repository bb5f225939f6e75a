// The fixtures of the development hall's own tests: a hall on ports the system picks, test links to it, and readers of
// its records.
#pragma once

#include "tools/devhall/DevHall.h"
#include "tools/devhall/DevRecords.h"

#include "tools/testkit/EventDeadline.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/hallsim/SimBody.h"
#include "tools/hallsim/SimLink.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace devhalltest {

using hallsim::BodyReader;
using hallsim::BodyWriter;
using hallsim::Frame;
using hallsim::SimLink;

constexpr int kWaitMs = kEventDeadlineMs;
constexpr int32_t kArea = 1;

struct Result {
    int32_t pid, reason, ext1, ext2, ext3, ext4 = 0, ext5 = 0;
};

inline Result ReadResult(const Frame& frame)
{
    BodyReader in(frame.body);
    Result result{};
    result.pid = in.I32();
    result.reason = in.I32();
    result.ext1 = in.I32();
    result.ext2 = in.I32();
    result.ext3 = in.I32();
    result.ext4 = in.I32();
    result.ext5 = in.I32();
    return result;
}

class DevHallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        options.programFolder = folder.Path() + "hall";
        options.dataFolder = folder.Path() + "devhall";
        std::ifstream layout(SAMPLE_TABLE_INI);
        std::stringstream text;
        text << layout.rdbuf();
        folder.WriteFile("hall/game/Sample/table.ini", text.str());
        std::string error;
        ASSERT_TRUE(hall.Start(options, &error)) << error;
    }

    std::unique_ptr<SimLink> Connect(int port)
    {
        auto link = SimLink::Connect(port, hall.Deployment().keys);
        EXPECT_TRUE(link && link->StartHandshake() && link->WaitKeyDone(kWaitMs));
        return link;
    }

    static void Send(SimLink& link, int id, const BodyWriter& body)
    {
        link.SendFrame(id, body.Data().data(), static_cast<int>(body.Size()));
    }

    std::string Digest(const char* password) { return devhall::PasswordDigest(hall.Deployment(), kArea, password); }

    void SendLogin(SimLink& link, const std::string& account, const std::string& digest)
    {
        Send(link, 25010, BodyWriter().I32(kArea).I32(0).I16(1).Text(account).Text(digest).Text("00-11-22-33-44-55"));
    }

    TempProgramFolder folder;
    devhall::DevHallOptions options;
    devhall::DevHall hall;
};

struct SeatChange {
    int32_t numberid, oldtableid, oldseat, tableid, seat;
};

inline SeatChange ReadSeatChange(const Frame& frame)
{
    BodyReader in(frame.body);
    SeatChange change{};
    in.I32();
    change.numberid = in.I32();
    in.I32();
    change.oldtableid = in.I32();
    change.oldseat = in.I32();
    in.U8();
    change.tableid = in.I32();
    change.seat = in.I32();
    return change;
}

inline int32_t ReadStatus(const Frame& frame)
{
    BodyReader in(frame.body);
    for (int i = 0; i < 4; ++i)
        in.I32();
    return in.I32();
}

class DevHallRoomTest : public DevHallTest {
protected:
    static constexpr int32_t kRoom = 101;

    // A game-server link of the player in the room, its entry answered.
    std::unique_ptr<SimLink> Enter(int32_t numberid, const char* password, int32_t reason = 0, int32_t room = kRoom)
    {
        auto link = Connect(hall.GamePort());
        Send(*link, 18004,
             BodyWriter().I32(room).I32(numberid).I32(kArea).Text(Digest(password)).Text("").Text("").I32(-1));
        Frame result;
        EXPECT_TRUE(link->WaitFrame(6, kWaitMs, &result));
        EXPECT_EQ(ReadResult(result).pid, 18004);
        EXPECT_EQ(ReadResult(result).reason, reason);
        return link;
    }
    // A seat request: sit down, or look on, with the table's password when given.
    static void Sit(SimLink& link, int32_t numberid, int32_t tableid, int32_t seat, const std::string& password = "",
                    bool lookOn = false)
    {
        Send(link, 18030,
             BodyWriter()
                 .I32(kRoom)
                 .I32(numberid)
                 .I32(kArea)
                 .I32(-1)
                 .I32(-1)
                 .U8(0)
                 .I32(tableid)
                 .I32(seat)
                 .U8(0)
                 .Text(password)
                 .I32(-1)
                 .I32(-1)
                 .U8(lookOn ? 1 : 0));
    }
    int RoomCount(int32_t matchid)
    {
        auto link = Connect(hall.LobbyPort());
        Send(*link, 25040, BodyWriter().I32(kArea).I32(10001).Text("player1").Text("").I32(11).I32(matchid));
        Frame online;
        EXPECT_TRUE(link->WaitFrame(25150, kWaitMs, &online));
        return BodyReader(online.body).I32();
    }
};

// 18071 of the player in the first room: the table options with a password and an invite mode
// (0 every invitation, 1 none, 2 from followed players), nothing limited, followed players exempt.
inline BodyWriter OptionsBody(int32_t numberid, const std::string& password, int32_t inviteMode)
{
    BodyWriter out;
    out.I32(101).I32(numberid).I32(kArea).U8(0).U8(0).Text(password).I32(inviteMode);
    for (int i = 0; i < 5; ++i)
        out.U8(0).I32(0);
    out.U8(0).U8(1);
    return out;
}

// The game's bytes of the n-th 18002 (counted from 0) a link got.
inline std::vector<uint8_t> GameBytes(SimLink& link, int index)
{
    Frame frame;
    if (!link.WaitFrame(18002, kWaitMs, &frame, index))
        return {};
    BodyReader in(frame.body);
    in.I32();
    const int32_t length = in.I32();
    return in.Bytes(length < 0 ? 0 : static_cast<size_t>(length));
}

inline void SendGame(SimLink& link, std::vector<uint8_t> bytes)
{
    link.SendFrame(
        18002,
        BodyWriter().I32(101).I32(static_cast<int32_t>(bytes.size())).Bytes(bytes.data(), bytes.size()).Data().data(),
        static_cast<int>(8 + bytes.size()));
}

// The place among the link's frames of the first after the place given that passes the test,
// waited for at most ms (an EventDeadline); -1 when none came.
template <typename Test> int NextFrame(SimLink& link, int after, Test test, int ms = kWaitMs)
{
    EventDeadline deadline(ms);
    do {
        const std::vector<Frame> frames = link.Frames();
        for (size_t i = static_cast<size_t>(after + 1); i < frames.size(); ++i)
            if (test(frames[i]))
                return static_cast<int>(i);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (!deadline.Passed());
    return -1;
}

// The news to a lobby's room link that its table's players changed: result 18070, reason 98051,
// with the room's matchid.
inline bool IsTableNews(const Frame& frame)
{
    const Result result = ReadResult(frame);
    return frame.id == 6 && result.pid == 18070 && result.reason == 98051 && result.ext1 == 101;
}

// A player's record of a room's player list (18022), the parts the tests read.
struct PlayerRecord {
    int32_t numberid = 0, areaid = 0, relation = 0;
    std::string account, nickname;
    int32_t base[8] = {};  // avatar, card picture, identity, a value, membership days left, ...
    int32_t values[10] = {};  // experience, game time, coin1, coin2, beans, bank, charm, flowers, ...
    int32_t game[17] = {};  // score, wins, losses, draws, status, matchid, table, seat, rounds, ...
};

// The records of a player-list page; empty when the page does not read whole.
inline std::vector<PlayerRecord> ReadPlayerPage(const Frame& frame)
{
    BodyReader in(frame.body);
    in.I32();  // matchid, page, pages
    in.I32();
    in.I32();
    std::vector<PlayerRecord> records(static_cast<size_t>(std::max(0, static_cast<int>(in.I32()))));
    for (PlayerRecord& record : records) {
        in.Text();  // no digest
        record.numberid = in.I32();
        record.areaid = in.I32();
        record.relation = in.I32();
        in.U8();
        in.U8();
        in.Text();
        for (int i = 0; i < 6; ++i) {
            in.I32();
            in.U8();
        }
        in.U8();
        record.account = in.Text();
        record.nickname = in.Text();
        in.I8();
        for (int32_t& value : record.base)
            value = in.I32();
        for (int32_t& value : record.values)
            value = in.I32();
        for (int32_t& value : record.game)
            value = in.I32();
    }
    return in.Done() ? records : std::vector<PlayerRecord>();
}

struct ChatLine {
    int32_t matchid, channel, numberid, areaid;
    std::string text, nickname;
    int32_t colour;
};

inline ChatLine ReadChat(const Frame& frame)
{
    BodyReader in(frame.body);
    ChatLine line{};
    line.matchid = in.I32();
    line.channel = in.I32();
    line.numberid = in.I32();
    line.areaid = in.I32();
    line.text = in.Text();
    line.nickname = in.Text();
    in.I32();
    in.Text();
    line.colour = in.I32();
    return line;
}

inline void SendChat(SimLink& link, int32_t matchid, int32_t channel, const std::string& text)
{
    // The record names another sender: the hall goes by the link.
    BodyWriter body;
    body.I32(matchid).I32(channel).I32(99999).I32(9).Text(text).Text("someone").I32(0).Text("").I32(0x0000FF);
    link.SendFrame(18003, body.Data().data(), static_cast<int>(body.Size()));
}

}  // namespace devhalltest
