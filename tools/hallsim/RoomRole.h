// The rooms of a game server in the test hall: who is in which room, at which table and seat.
#pragma once

#include "HallSim.h"
#include "SimBody.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace hallsim {

// A player in a room, as the room's records carry it. Texts are GBK.
struct RoomMember {
    int32_t numberid = 0;
    int32_t areaid = 0;
    std::string account;
    std::string nickname;
    int8_t sex = 1;
    int32_t avatar = 0;
    int32_t identity = 0;
    int32_t memberleftdays = -1;
    int32_t beans = 0;   // coin3
    int32_t wins = 0;    // the rounds played: the list shows their sum
    int32_t losses = 0;
    int32_t draws = 0;
    int32_t status = 1;  // 1 standing, 2 seated, 0x80000 looking on
    int32_t tableid = -1;
    int32_t seat = -1;
};

// Fills the member's account fields when the digest signs the player in; false refuses the entry.
using RoomSignIn = std::function<bool(const std::string& digest, RoomMember* member)>;

// Every room has the same tables: count tables (ids 1 .. count) of seats seats each, and the same
// texts for its player list (message 18006; GBK).
struct RoomTables {
    int32_t count = 20;
    int32_t seats = 2;
    std::string columns;  // "name:kind:width,..."
    std::string params;
    std::string titles;   // "threshold:title,..."
    std::string notice;   // the line each newcomer is shown (18003, channel 0x10000); none when empty
    std::vector<uint8_t> gifts;  // the body of the gift list (18011) sent after the texts; none when empty
};

// Called with the room's lock held when the link's player leaves a seat it held in the room of
// the matchid (stands up, moves, leaves the room, loses the link).
using SeatFreed = std::function<void(SimLink& link, int32_t matchid)>;

// Writes a member as the record of a room's player list (no digest, no relation).
void WriteRoomMember(BodyWriter& out, const RoomMember& member, int32_t matchid);
// Writes the member's game record (the part of the player record that message 12 carries): its
// rounds, where it sits, and the rounds played as its game count.
void WriteGameInfo(BodyWriter& out, const RoomMember& member, int32_t matchid);
// Tells the lobby on the link that the players of its table changed (result 18070, reason
// 98051): the lobby sends its game client the table's players from its room's list (18022).
void TellTablePlayers(SimLink& link, int32_t matchid);

// Installs its handlers on a hall before the hall starts:
//   18004 enters the room of its matchid once the digest signs the player in (result 18004, then
//         the room's texts, 18006, and its gift list, 18011), and shows the newcomer to everyone already there (a
//         one-player page of 18022);
//   18001 answers the room's table list (18021) and its players (18022, pages of 10);
//   18030 takes a free seat, looks on at a seat, or stands up (table and seat -1): the seat
//         change (18030) and the player's status (18070 or 18090) go to everyone in the room;
//         a seat that is taken is refused (result 18030, 98012);
//   18031 stand up (action 1) frees the player's seat the same way;
//   after each seat change everyone at the table the player left and at the one it took hears
//   that the table's players changed (TellTablePlayers), and so does a player whose game client
//   asks for them (18070 relayed by its lobby);
//   18003 a chat line of the room (channel 64) or a small loudspeaker (8) goes to everyone in the
//         room, a big loudspeaker (16) to everyone in every room, a line of a table (4) or a quip
//         (32, with its sound) to everyone at the sender's table, each as its sender's, whatever
//         sender the record names; other channels are dropped;
//   a link that closes frees its player's seat and leaves the room (result 18031, reason 0,
//   to everyone left).
// Requests name their player by the link: a link speaks only for the player it entered as.
// Safe from any thread (m_lock, held while a change goes out so that every link sees the
// changes in one order); handlers run on the links' reader threads.
class RoomRole {
public:
    RoomRole(HallSim& hall, RoomTables tables, RoomSignIn signIn, SeatFreed seatFreed = nullptr);

    // Players in the room of the matchid.
    int Players(int32_t matchid);
    // The table and seat of the link's player in the room of the matchid, and the player when
    // asked for; false when it holds none.
    bool SeatOf(SimLink& link, int32_t matchid, int32_t* tableid, int32_t* seat, RoomMember* player = nullptr);
    // The same for a player of the room named by its numberid.
    bool SeatOf(int32_t matchid, int32_t numberid, int32_t* tableid, int32_t* seat);
    // The chat lines and loudspeakers relayed from the room of the matchid so far, its tables' included.
    int ChatLines(int32_t matchid);
    // The numberid the link entered a room as; 0 when it is in none.
    int32_t PlayerOf(SimLink& link);

private:
    using Room = std::map<SimLink*, RoomMember>;

    void OnEnter(SimLink& link, const Frame& frame);
    void OnRequest(SimLink& link, const Frame& frame);
    void OnSeatRequest(SimLink& link, const Frame& frame);
    void OnSeatAction(SimLink& link, const Frame& frame);
    void OnPlayerAct(SimLink& link, const Frame& frame);
    void OnChat(SimLink& link, const Frame& frame);
    void OnClosed(SimLink& link);

    // The room and member of the link, or null. With m_lock held.
    RoomMember* MemberOf(SimLink& link, int32_t* matchid);
    // Its table and seat when the member holds one. With m_lock held.
    static bool HeldSeat(const RoomMember* member, int32_t* tableid, int32_t* seat);
    bool SeatTaken(const Room& room, int32_t tableid, int32_t seat) const;
    // Moves the member and tells everyone in the room. With m_lock held.
    void Seat(SimLink& link, int32_t matchid, RoomMember& member, int32_t tableid, int32_t seat, bool lookOn);
    void SendPlayers(SimLink& link, int32_t matchid, const Room& room);
    static void ToEveryone(const Room& room, int id, const BodyWriter& body);
    static void TellTable(const Room& room, int32_t matchid, int32_t tableid);

    const RoomTables m_tables;
    const RoomSignIn m_signIn;
    const SeatFreed m_seatFreed;
    std::mutex m_lock;
    std::map<int32_t, Room> m_rooms;  // by matchid
    std::map<int32_t, int> m_chatLines;  // by matchid
};

}  // namespace hallsim
