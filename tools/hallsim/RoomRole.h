// The rooms of a game server in the test hall: who is in which room, at which table and seat.
#pragma once

#include "HallSim.h"
#include "SimBody.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace hallsim {

// A player in a room, as the room's records carry it. Texts are GBK.
struct RoomMember {
    int32_t numberid = 0;
    int32_t areaid = 0;
    std::string account;
    std::string nickname;
    int8_t sex = 1;  // 0 female, 1 male; written as its character digit
    int32_t avatar = 0;  // the figure at the tables
    int32_t clientavatar = 0;  // the picture of the player's own card
    int32_t identity = 0;
    int32_t memberleftdays = -1;
    int32_t coin1 = 0;
    int32_t coin2 = 0;
    int32_t beans = 0;  // coin3
    int32_t bankcoin3 = 0;
    int32_t flowers = 0;
    int32_t wins = 0;  // the rounds played: the list shows their sum
    int32_t losses = 0;
    int32_t draws = 0;
    int32_t status = 1;  // 1 standing, 2 seated, 8 playing, 0x80000 looking on
    int32_t tableid = -1;
    int32_t seat = -1;
};

// Fills the member's account fields when the digest signs the player in; false refuses the entry.
using RoomSignIn = std::function<bool(const std::string& digest, RoomMember* member)>;
// Fills the account fields (names, pictures, values, rounds) of the member its numberid names
// with what the account holds now; its place in the room stays.
using RoomRefresh = std::function<void(RoomMember* member)>;

// Every room has the same tables: count tables (ids 1 .. count) of seats seats each, and the same
// texts for its player list (message 18006; GBK).
struct RoomTables {
    int32_t count = 20;
    int32_t seats = 2;
    std::string columns;  // "name:kind:width,..."
    std::string params;
    std::string titles;  // "threshold:title,..."
    std::string notice;  // the line each newcomer is shown (18003, channel 0x10000); none when empty
    std::vector<uint8_t> gifts;  // the body of the gift list (18011) sent after the texts; none when empty
};

// Called with the room's lock held when the link's player leaves a seat it held in the room of
// the matchid (stands up, moves, leaves the room, loses the link).
using SeatFreed = std::function<void(SimLink& link, int32_t matchid)>;

// Writes a member as the record of a room's player list (no digest), with the relation the
// receiver of the record keeps to the member.
void WriteRoomMember(BodyWriter& out, const RoomMember& member, int32_t matchid, int32_t relation = 0);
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
//   18001 answers the room's table list (18021, a locked table marked) and its players (18022,
//         pages of 10, each record with the receiver's relation to its player);
//   18071 keeps the player's table options (its table password and whose invitations it takes);
//   18030 takes a free seat, looks on at a seat, or stands up (table and seat -1): the seat
//         change (18030, with both tables' locks) and the player's status (18070 or 18090) go to
//         everyone in the room; a seat that is taken is refused (result 18030, 98012); the first
//         to sit at an empty table locks it with the password of its table options, and a locked
//         table takes a newcomer only with that password (98032 to sit, 98013 to look on); the
//         table opens again once its last seated player has left;
//   18031 stand up (action 1) frees the player's seat the same way; a member seated at a table
//         removes another seated player who is not playing from it (action 2: that player hears
//         who removed it, result 18031 reason 2, then stands up); an invitation (action 3) goes
//         to the invited player (result 18031 reason 3, ext5 1), or, when its table options take
//         no invitations or only those of the players it follows, back to the inviter (ext5 2 or 3);
//   18007 keeps the relation (1 follow, 2 shun) the player takes to another, and answers it;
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
// Records of players are written with what their accounts hold at the time (the refresh given).
// Safe from any thread (m_lock, held while a change goes out so that every link sees the
// changes in one order; recursive, so that what the room calls back may call into it, and the
// game of its tables may share it); handlers run on the links' reader threads.
class RoomRole {
public:
    RoomRole(HallSim& hall, RoomTables tables, RoomSignIn signIn, SeatFreed seatFreed = nullptr,
             RoomRefresh refresh = nullptr);

    // The lock of the rooms, for a game at their tables to take as its own.
    std::recursive_mutex& Lock() { return m_lock; }

    // Players in the room of the matchid.
    int Players(int32_t matchid);
    // The table and seat of the link's player in the room of the matchid, and the player when
    // asked for; false when it holds none.
    bool SeatOf(SimLink& link, int32_t matchid, int32_t* tableid, int32_t* seat, RoomMember* player = nullptr);
    // The same for a player of the room named by its numberid.
    bool SeatOf(int32_t matchid, int32_t numberid, int32_t* tableid, int32_t* seat);
    // Where the player is in any room: its matchid, table, seat and status; false when it is in none.
    bool Locate(int32_t numberid, int32_t* matchid, int32_t* tableid, int32_t* seat, int32_t* status);
    // The room the link entered (its matchid), and its player as the account now holds it when
    // asked for; 0 when it is in none.
    int32_t RoomOf(SimLink& link, RoomMember* player = nullptr);
    // The chat lines and loudspeakers relayed from the room of the matchid so far, its tables' included.
    int ChatLines(int32_t matchid);
    // The numberid the link entered a room as; 0 when it is in none.
    int32_t PlayerOf(SimLink& link);
    // The player's table options as last sent (the 18071 body after matchid, numberid and areaid).
    std::vector<uint8_t> TableOptions(int32_t numberid);
    // Whether the table of the room is locked with a password.
    bool Locked(int32_t matchid, int32_t tableid);
    // The relation the player keeps to another: 1 follows, 2 shuns, 0 none.
    int32_t Relation(int32_t from, int32_t to) const;

    // A round starts (playing) or ends at the table: its seated players' status becomes 8 or 2,
    // and everyone in the room hears it (18070); at a start everyone at the table also hears that
    // its players changed (TellTablePlayers).
    void SetTablePlaying(int32_t matchid, int32_t tableid, bool playing);
    // Sends the body to every link in the room of the matchid.
    void ToRoom(int32_t matchid, int id, const std::vector<uint8_t>& body);
    // Sends the record the player's member makes (by its areaid) to every link of every room that
    // holds the player; then everyone at the player's table there hears that the table's players
    // changed, so that game clients there take the record too.
    void ToRoomsOf(int32_t numberid, int id, const std::function<std::vector<uint8_t>(const RoomMember&)>& body);
    // Sends the body to the links of the player in the room of the matchid.
    void ToPlayer(int32_t matchid, int32_t numberid, int id, const std::vector<uint8_t>& body);

private:
    using Room = std::map<SimLink*, RoomMember>;
    using TableKey = std::pair<int32_t, int32_t>;  // matchid, tableid

    // What a player's table options say to the hall.
    struct Options {
        std::vector<uint8_t> raw;
        std::string password;
        int32_t inviteMode = 0;  // 0 every invitation, 1 none, 2 only from followed players
    };

    void OnEnter(SimLink& link, const Frame& frame);
    void OnRequest(SimLink& link, const Frame& frame);
    void OnSeatRequest(SimLink& link, const Frame& frame);
    void OnSeatAction(SimLink& link, const Frame& frame);
    void OnPlayerAct(SimLink& link, const Frame& frame);
    void OnChat(SimLink& link, const Frame& frame);
    void OnClosed(SimLink& link);
    // RoomPlayerActions.cpp: the requests between players.
    void OnTableOptions(SimLink& link, const Frame& frame);
    void OnRelation(SimLink& link, const Frame& frame);
    void Remove(SimLink& link, int32_t matchid, const RoomMember& remover, int32_t tableid, int32_t seat);
    void Invite(SimLink& link, int32_t matchid, const RoomMember& inviter, int32_t numberid, int32_t areaid,
                int32_t tableid);

    // The room and member of the link, or null. With m_lock held.
    RoomMember* MemberOf(SimLink& link, int32_t* matchid);
    // Its table and seat when the member holds one. With m_lock held.
    static bool HeldSeat(const RoomMember* member, int32_t* tableid, int32_t* seat);
    bool SeatTaken(const Room& room, int32_t tableid, int32_t seat) const;
    // The link and member holding the seat, or null. With m_lock held.
    std::pair<SimLink*, RoomMember*> Holder(int32_t matchid, int32_t tableid, int32_t seat);
    // Moves the member and tells everyone in the room; a seat taken at an empty table is locked
    // with the password given. With m_lock held.
    void Seat(SimLink& link, int32_t matchid, RoomMember& member, int32_t tableid, int32_t seat, bool lookOn,
              const std::string& lockWith = "");
    // Opens the table when nobody holds a seat there any more. With m_lock held.
    void UnlockIfEmpty(int32_t matchid, int32_t tableid);
    void SendPlayers(SimLink& link, int32_t matchid, Room& room);
    // The member as its account now holds it. With m_lock held.
    const RoomMember& Current(RoomMember& member);
    static void ToEveryone(const Room& room, int id, const BodyWriter& body);
    static void TellTable(const Room& room, int32_t matchid, int32_t tableid);
    static void TellStatus(const Room& room, int32_t matchid, const RoomMember& member);

    const RoomTables m_tables;
    const RoomSignIn m_signIn;
    const SeatFreed m_seatFreed;
    const RoomRefresh m_refresh;
    mutable std::recursive_mutex m_lock;
    std::map<int32_t, Room> m_rooms;  // by matchid
    std::map<int32_t, int> m_chatLines;  // by matchid
    std::map<int32_t, Options> m_options;  // by numberid
    std::map<std::pair<int32_t, int32_t>, int32_t> m_relations;  // (from, to) numberids → 1 follow, 2 shun
    std::map<TableKey, std::string> m_locks;  // the password of each locked table
    std::set<TableKey> m_playing;  // tables where a round runs
};

}  // namespace hallsim
