// The rooms of a game server in the test hall: who is in which room, at which table and seat.
#include "RoomRole.h"

#include "HallRole.h"
#include "common/protocol/GameMsgId.h"
#include "common/protocol/ResultCode.h"

#include <algorithm>

namespace hallsim {

namespace {

// Plays the rooms of a game server: it keeps each link's player with its room, table and seat,
// answers the lobby's requests and tells the others what changed. The hall's readers call the
// frame handlers, which parse the body, take m_lock and look the link up with MemberOf; apart from
// OnEnter, which creates the record, they drop a frame from a link that is in no room. Every
// change of place goes through Seat, which updates the record, the table locks and the listeners
// in that order. The lock is recursive because code that holds it calls methods that take it
// again, such as Relation.
constexpr int kResult = GameMsgId::Result, kEnter = GameMsgId::EnterRoom, kRoomTexts = GameMsgId::RoomTexts,
              kGiftList = GameMsgId::EntryList, kRequest = GameMsgId::Request, kTableList = GameMsgId::TableList,
              kPlayerList = GameMsgId::PlayerList, kChangeSeat = GameMsgId::ChangeSeat,
              kSeatAction = GameMsgId::SeatAction, kStatus = GameMsgId::PlayerStatus,
              kMovePlayer = GameMsgId::MovePlayer, kChat = GameMsgId::Chat, kTableOptions = GameMsgId::TableOption,
              kRelation = GameMsgId::Relation;
// OnChat compares a channel as a whole value, not as a set of bits: a sum such as 4 + 64 matches
// no channel and is dropped.
constexpr int32_t kTableChat = 4, kSmallSpeaker = 8, kBigSpeaker = 16, kQuip = 32, kRoomChat = 64,
                  kRoomNotice = 0x10000;
constexpr int32_t kNoticeColour = 0x008000;  // green, as the lobby reads a colour (0x00BBGGRR)
constexpr size_t kChatTextBytes = 400, kNicknameBytes = 20;
// A player has exactly one of these at a time. An onlooker carries the table and seat it watches,
// so a table number alone does not mean that the player holds a seat.
constexpr int32_t kStanding = 1, kSeated = 2, kPlaying = 8, kLookingOn = 0x80000;
constexpr int32_t kSeatTaken = ResultCode::SeatTaken, kNotSignedIn = ResultCode::NotVerified,
                  kBadState = ResultCode::BadPlayerState, kNothingToWatch = ResultCode::NothingToWatch,
                  kTablePlayers = ResultCode::TablePlayersWanted, kWrongLookOnPassword = ResultCode::WrongTablePassword,
                  kWrongSeatPassword = ResultCode::WrongSeatPassword;
constexpr int32_t kPageSize = 10;

void Send(SimLink& link, int id, const std::vector<uint8_t>& body)
{
    link.SendFrame(id, body.data(), static_cast<int>(body.size()));
}

// The 18003 record: matchid, channel, numberid, areaid, text, nickname, a value, a second text (a
// quip's sound), the colour.
BodyWriter ChatBody(int32_t matchid, int32_t channel, const RoomMember& sender, const std::string& text, int32_t colour,
                    const std::string& sound = "")
{
    BodyWriter out;
    // The cut counts bytes, not characters, and keeps the record bounded whatever the sender put
    // in.
    out.I32(matchid).I32(channel).I32(sender.numberid).I32(sender.areaid).Text(text.substr(0, kChatTextBytes));
    out.Text(sender.nickname.substr(0, kNicknameBytes)).I32(0).Text(sound.substr(0, kChatTextBytes)).I32(colour);
    return out;
}

// 18030 as the lobby reads it: the player's old and new table and seat with whether each table is
// locked now; a table's password goes to nobody.
BodyWriter SeatChangeBody(int32_t matchid, const RoomMember& member, int32_t oldtableid, int32_t oldseat,
                          bool oldLocked, bool locked)
{
    // The member must already have its new place, since the new table and seat are read from it;
    // the old ones are passed in because the record no longer has them.
    BodyWriter out;
    out.I32(matchid).I32(member.numberid).I32(member.areaid).I32(oldtableid).I32(oldseat).U8(oldLocked ? 1 : 0);
    out.I32(member.tableid).I32(member.seat).U8(locked ? 1 : 0).Text("").I32(-1).I32(-1).U8(0);
    return out;
}

}  // namespace

void WriteRoomMember(BodyWriter& out, const RoomMember& member, int32_t matchid, int32_t relation)
{
    // The relation is the receiver's towards this member, not the reverse, so the same member may
    // be written differently for two receivers.
    out.Text("").I32(member.numberid).I32(member.areaid).I32(relation);
    // The table options: nothing limited, no password, followed players exempt.
    out.U8(0).U8(0).Text("").I32(0).U8(0).I32(0).U8(0).I32(0).U8(0).I32(0).U8(0).I32(0).U8(0).I32(0).U8(0).U8(1);
    // The record carries the sex as its character digit, "0" or "1", as the player's own record does.
    out.Text(member.account).Text(member.nickname).I8(member.sex != 0 ? '1' : '0');
    out.I32(member.avatar).I32(member.clientavatar).I32(member.identity).I32(0).I32(member.memberleftdays).I32(0);
    out.I32(0).I32(0);  // senior membership
    out.I32(0).I32(0).I32(member.coin1).I32(member.coin2).I32(member.beans);  // experience, game time, coins
    out.I32(member.bankcoin3).I32(0).I32(member.flowers).I32(0).I32(0);  // bank, charm, flowers, prestige, morality
    // The game part comes last and has its own writer, so it can also be sent without the personal
    // fields.
    WriteGameInfo(out, member, matchid);
}

void WriteGameInfo(BodyWriter& out, const RoomMember& member, int32_t matchid)
{
    out.I32(0).I32(member.wins).I32(member.losses).I32(member.draws);  // no score
    out.I32(member.status).I32(matchid).I32(member.tableid).I32(member.seat);
    // Derived, not stored: 5 wins, 3 losses and 2 draws give 10.
    out.I32(member.wins + member.losses + member.draws);  // the game count the table's list shows
    for (int i = 0; i < 8; ++i)
        out.I32(0);  // the duration and the further values
}

// Carries no player data, just a result with the status id, the reason kTablePlayers and the
// matchid in ext1.
void TellTablePlayers(SimLink& link, int32_t matchid)
{
    Send(link, kResult, ResultBody(kStatus, kTablePlayers, matchid));
}

// Construct the role before the hall starts, since links take the handlers known when they are
// accepted. SetHandler replaces what an id had, so further handlers for these ids belong in
// AddHandler afterwards. The closures hold this, so the role must outlive the hall's readers.
RoomRole::RoomRole(HallSim& hall, RoomTables tables, RoomSignIn signIn, SeatFreed seatFreed, RoomRefresh refresh)
    : m_tables(tables), m_signIn(std::move(signIn)), m_seatFreed(std::move(seatFreed)), m_refresh(std::move(refresh))
{
    hall.SetHandler(kEnter, [this](SimLink& link, const Frame& frame) { OnEnter(link, frame); });
    hall.SetHandler(kRequest, [this](SimLink& link, const Frame& frame) { OnRequest(link, frame); });
    hall.SetHandler(kChangeSeat, [this](SimLink& link, const Frame& frame) { OnSeatRequest(link, frame); });
    hall.SetHandler(kSeatAction, [this](SimLink& link, const Frame& frame) { OnSeatAction(link, frame); });
    hall.SetHandler(kChat, [this](SimLink& link, const Frame& frame) { OnChat(link, frame); });
    hall.SetHandler(kStatus, [this](SimLink& link, const Frame& frame) { OnPlayerAct(link, frame); });
    hall.SetHandler(kTableOptions, [this](SimLink& link, const Frame& frame) { OnTableOptions(link, frame); });
    hall.SetHandler(kRelation, [this](SimLink& link, const Frame& frame) { OnRelation(link, frame); });
    hall.SetCloseHandler([this](SimLink& link) { OnClosed(link); });
}

int RoomRole::Players(int32_t matchid)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A lookup with find, so that asking about an unknown room does not create it.
    auto room = m_rooms.find(matchid);
    return room == m_rooms.end() ? 0 : static_cast<int>(room->second.size());
}

bool RoomRole::SeatOf(SimLink& link, int32_t matchid, int32_t* tableid, int32_t* seat, RoomMember* player)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int32_t entered = 0;
    RoomMember* member = MemberOf(link, &entered);
    // A link in no room leaves entered at 0 and member null; HeldSeat refuses the null, so even
    // matchid 0 gives false. The outputs are written on success only.
    if (entered != matchid || !HeldSeat(member, tableid, seat))
        return false;
    if (player)
        *player = Current(*member);
    return true;
}

bool RoomRole::SeatOf(int32_t matchid, int32_t numberid, int32_t* tableid, int32_t* seat)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    for (const auto& [link, member] : m_rooms[matchid])
        if (member.numberid == numberid)
            return HeldSeat(&member, tableid, seat);
    return false;
}

// Unlike SeatOf, this also finds players who stand (table and seat -1) or look on, and the caller
// tells them apart by status. The outputs stay untouched when the player is in no room.
bool RoomRole::Locate(int32_t numberid, int32_t* matchid, int32_t* tableid, int32_t* seat, int32_t* status)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    for (const auto& [id, room] : m_rooms)
        for (const auto& [link, member] : room)
            if (member.numberid == numberid) {
                *matchid = id;
                *tableid = member.tableid;
                *seat = member.seat;
                *status = member.status;
                return true;
            }
    return false;
}

int32_t RoomRole::RoomOf(SimLink& link, RoomMember* player)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int32_t matchid = 0;
    RoomMember* member = MemberOf(link, &matchid);
    if (member && player)
        *player = Current(*member);
    // 0 stands for no room, and player is then left as it was.
    return member ? matchid : 0;
}

int RoomRole::ChatLines(int32_t matchid)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_chatLines[matchid];
}

std::vector<uint8_t> RoomRole::TableOptions(int32_t numberid)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto found = m_options.find(numberid);
    // The bytes are those the player sent after the first three int32 (12 bytes); empty means that
    // no options were kept.
    return found == m_options.end() ? std::vector<uint8_t>() : found->second.raw;
}

bool RoomRole::Locked(int32_t matchid, int32_t tableid)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // An entry exists only while the table is locked, so its presence is the answer and the
    // password is not needed.
    return m_locks.count({matchid, tableid}) != 0;
}

void RoomRole::SetTablePlaying(int32_t matchid, int32_t tableid, bool playing)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (playing)
        m_playing.insert({matchid, tableid});
    else
        m_playing.erase({matchid, tableid});
    Room& room = m_rooms[matchid];
    for (auto& [link, member] : room) {
        // Only the opposite status is switched: a start turns seated (2) into playing (8), an end
        // turns 8 back into 2. Onlookers keep their status, and a repeated call with the same
        // value tells nobody a status twice.
        if (member.tableid != tableid || member.status != (playing ? kSeated : kPlaying))
            continue;
        member.status = playing ? kPlaying : kSeated;
        TellStatus(room, matchid, member);
    }
    // The game clients at the table take their players' new status from their lobbies (a round's
    // end tells them with its results).
    if (playing)
        TellTable(room, matchid, tableid);
}

void RoomRole::ToRoom(int32_t matchid, int id, const std::vector<uint8_t>& body)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    for (const auto& entry : m_rooms[matchid])
        Send(*entry.first, id, body);
}

void RoomRole::ToRoomsOf(int32_t numberid, int id, const std::function<std::vector<uint8_t>(const RoomMember&)>& body)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    for (const auto& [matchid, room] : m_rooms) {
        for (const auto& [link, member] : room) {
            if (member.numberid != numberid)
                continue;
            // Built anew for each room, because the player's record, with its table and seat,
            // belongs to that room. The callback runs under m_lock.
            const std::vector<uint8_t> bytes = body(member);
            for (const auto& entry : room)
                Send(*entry.first, id, bytes);
            TellTable(room, matchid, member.tableid);
            // One message per room is enough, even if the player is there over two links.
            break;
        }
    }
}

void RoomRole::ToPlayer(int32_t matchid, int32_t numberid, int id, const std::vector<uint8_t>& body)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // No break here: every link the player has in this room gets the frame, and an absent player
    // gets none.
    for (const auto& [link, member] : m_rooms[matchid])
        if (member.numberid == numberid)
            Send(*link, id, body);
}

bool RoomRole::HeldSeat(const RoomMember* member, int32_t* tableid, int32_t* seat)
{
    // A playing member holds its seat like a seated one; an onlooker or a standing player does
    // not.
    if (!member || member->status == kLookingOn || member->tableid < 0)
        return false;
    *tableid = member->tableid;
    *seat = member->seat;
    return true;
}

// The caller must hold m_lock, and the pointer is good only until OnClosed erases the record.
// OnEnter keeps a link to one room, so the first hit is the only one. Without a hit matchid is not
// written, which is why callers start it at 0.
RoomMember* RoomRole::MemberOf(SimLink& link, int32_t* matchid)
{
    for (auto& [id, room] : m_rooms) {
        auto found = room.find(&link);
        if (found != room.end()) {
            *matchid = id;
            return &found->second;
        }
    }
    return nullptr;
}

// The refresh works on the stored record itself, so what it changes stays there for later readers.
// Without a refresh callback the record is used as it stands.
const RoomMember& RoomRole::Current(RoomMember& member)
{
    if (m_refresh)
        m_refresh(&member);
    return member;
}

bool RoomRole::SeatTaken(const Room& room, int32_t tableid, int32_t seat) const
{
    // Onlookers share the table and seat numbers of the player they watch, so without the status
    // test a free seat could count as taken.
    return std::any_of(room.begin(), room.end(), [&](const auto& entry) {
        const RoomMember& other = entry.second;
        return other.tableid == tableid && other.seat == seat && other.status != kLookingOn;
    });
}

std::pair<SimLink*, RoomMember*> RoomRole::Holder(int32_t matchid, int32_t tableid, int32_t seat)
{
    // At most one member matches, since OnSeatRequest lets nobody sit down on a taken seat.
    // Onlookers are passed over for the same reason as in SeatTaken.
    for (auto& [link, member] : m_rooms[matchid])
        if (member.tableid == tableid && member.seat == seat && member.status != kLookingOn)
            return {link, &member};
    return {nullptr, nullptr};
}

void RoomRole::ToEveryone(const Room& room, int id, const BodyWriter& body)
{
    for (const auto& entry : room)
        Send(*entry.first, id, body.Data());
}

void RoomRole::TellTable(const Room& room, int32_t matchid, int32_t tableid)
{
    // -1 is the table of everyone who stands; without this return all of them would be told.
    if (tableid == -1)
        return;
    for (const auto& [link, member] : room)
        if (member.tableid == tableid)
            TellTablePlayers(*link, matchid);
}

// 18070 as the lobby reads it: matchid, areaid, numberid, a value, the status.
void RoomRole::TellStatus(const Room& room, int32_t matchid, const RoomMember& member)
{
    BodyWriter status;
    status.I32(matchid).I32(member.areaid).I32(member.numberid).I32(0).I32(member.status);
    ToEveryone(room, kStatus, status);
}

void RoomRole::OnEnter(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    RoomMember member;
    const int32_t matchid = in.I32();
    member.numberid = in.I32();
    member.areaid = in.I32();
    const std::string digest = in.Text();
    if (!in.Ok())
        return;
    // Runs before m_lock is taken, so a slow sign-in does not hold up the other links. It gets the
    // member to fill in, with the ids from the frame already set.
    if (!m_signIn(digest, &member)) {
        Send(link, kResult, ResultBody(kEnter, kNotSignedIn));
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int32_t current = 0;
    if (MemberOf(link, &current))
        return;  // one room a link
    Room& room = m_rooms[matchid];
    // Done before the newcomer is added, so it is not announced to itself. Each player present
    // gets a list of one page with one player, written with that player's own relation to the
    // newcomer.
    for (const auto& [other, present] : room) {
        BodyWriter page;
        page.I32(matchid).I32(1).I32(1).I32(1);
        WriteRoomMember(page, member, matchid, Relation(present.numberid, member.numberid));
        Send(*other, kPlayerList, page.Data());
    }
    room[&link] = member;
    // The result goes first, then the texts, then the notice and the gifts if there are any.
    // Tables and players are not sent here; the lobby asks for them and OnRequest answers.
    Send(link, kResult, ResultBody(kEnter, 0));
    BodyWriter texts;
    texts.I32(0).Text(m_tables.columns).Text(m_tables.params).Text(m_tables.titles);
    Send(link, kRoomTexts, texts.Data());
    if (!m_tables.notice.empty())
        Send(link, kChat, ChatBody(matchid, kRoomNotice, RoomMember(), m_tables.notice, kNoticeColour).Data());
    if (!m_tables.gifts.empty())
        Send(link, kGiftList, m_tables.gifts);
}

int32_t RoomRole::PlayerOf(SimLink& link)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int32_t matchid = 0;
    const RoomMember* member = MemberOf(link, &matchid);
    return member ? member->numberid : 0;
}

void RoomRole::OnRequest(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int32_t matchid = in.I32();
    const int32_t requested = in.I32();
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int32_t entered = 0;
    if (!in.Ok() || !MemberOf(link, &entered) || entered != matchid)
        return;
    // Just these two lists can be asked for; another id gets no answer.
    if (requested == kTableList) {
        BodyWriter out;
        out.I32(matchid).I32(m_tables.count).I32(0).I32(0);
        // Tables are numbered from 1, the same range OnSeatRequest accepts.
        for (int32_t table = 1; table <= m_tables.count; ++table)
            out.I32(table).I32(0).Text("").U8(m_locks.count({matchid, table}) ? 1 : 0).I32(0).Text("");
        Send(link, kTableList, out.Data());
    } else if (requested == kPlayerList) {
        SendPlayers(link, matchid, m_rooms[matchid]);
    }
}

void RoomRole::SendPlayers(SimLink& link, int32_t matchid, Room& room)
{
    // The link must already be in the room, as OnRequest has checked: the index operator would
    // otherwise add an empty player.
    const int32_t receiver = room[&link].numberid;
    std::vector<RoomMember*> members;
    for (auto& entry : room)
        members.push_back(&entry.second);
    // Rounds up: 23 players give (23 + 9) / 10 = 3 pages.
    const int32_t pages = std::max<int32_t>(1, (static_cast<int32_t>(members.size()) + kPageSize - 1) / kPageSize);
    for (int32_t page = 0; page < pages; ++page) {
        const size_t first = static_cast<size_t>(page * kPageSize);
        // With 23 players the pages hold 10, 10 and 3. The inner min keeps the unsigned
        // subtraction from wrapping below zero.
        const size_t count = std::min<size_t>(kPageSize, members.size() - std::min(first, members.size()));
        BodyWriter out;
        out.I32(matchid).I32(page + 1).I32(pages).I32(static_cast<int32_t>(count));
        for (size_t i = first; i < first + count; ++i)
            WriteRoomMember(out, Current(*members[i]), matchid, Relation(receiver, members[i]->numberid));
        Send(link, kPlayerList, out.Data());
    }
}

void RoomRole::OnSeatRequest(SimLink& link, const Frame& frame)
{
    // The request has the same field order as SeatChangeBody. Fields of no use here are still
    // read, because each read moves on to the next field.
    BodyReader in(frame.body);
    const int32_t matchid = in.I32();
    const int32_t numberid = in.I32();
    const int32_t areaid = in.I32();
    in.I32();  // the old table and seat, as the lobby believes them
    in.I32();
    in.U8();
    const int32_t tableid = in.I32();
    const int32_t seat = in.I32();
    in.U8();
    const std::string password = in.Text();
    in.I32();
    in.I32();
    const bool lookOn = in.U8() != 0;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int32_t entered = 0;
    RoomMember* member = MemberOf(link, &entered);
    // A link can move its own player only, and a request that names another is dropped without an
    // answer; the refusals further down do get a result.
    if (!in.Ok() || !member || entered != matchid || member->numberid != numberid || member->areaid != areaid)
        return;
    const Room& room = m_rooms[matchid];
    // Standing up is asked for as table -1 and seat -1, so it must be handled before the range
    // check, which would refuse it.
    if (tableid == -1 && seat == -1) {
        Seat(link, matchid, *member, -1, -1, false);
        return;
    }
    // Tables count from 1 and seats from 0: with 4 seats, seat 3 is the last and seat 4 is
    // refused.
    if (tableid < 1 || tableid > m_tables.count || seat < 0 || seat >= m_tables.seats) {
        Send(link, kResult, ResultBody(kChangeSeat, kBadState));
        return;
    }
    // Sitting needs a free seat and looking on needs a taken one, so the request fails when the
    // two flags differ. The asker's own seat counts as taken, so sitting down on it again is
    // refused too.
    if (lookOn != SeatTaken(room, tableid, seat)) {
        Send(link, kResult, ResultBody(kChangeSeat, lookOn ? kNothingToWatch : kSeatTaken));
        return;
    }
    // A locked table takes a newcomer with its password; one already seated there may move.
    const auto locked = m_locks.find({matchid, tableid});
    // An onlooker at this table still counts as a newcomer and needs the password to sit down.
    const bool atTable = member->tableid == tableid && member->status != kLookingOn;
    if (locked != m_locks.end() && !atTable && password != locked->second) {
        Send(link, kResult, ResultBody(kChangeSeat, lookOn ? kWrongLookOnPassword : kWrongSeatPassword));
        return;
    }
    // The first to sit at an empty table locks it with the password of its table options.
    const bool empty = std::none_of(room.begin(), room.end(), [&](const auto& entry) {
        // The asker is left out, so a player alone at the table counts as its first again when it
        // changes seat. Onlookers do not make a table occupied.
        return entry.first != &link && entry.second.tableid == tableid && entry.second.status != kLookingOn;
    });
    const auto options = m_options.find(numberid);
    // An empty string means no new lock: Seat then leaves a lock the table already has in place.
    const std::string lockWith = !lookOn && empty && options != m_options.end() ? options->second.password : "";
    Seat(link, matchid, *member, tableid, seat, lookOn, lockWith);
}

void RoomRole::OnSeatAction(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int32_t matchid = in.I32();
    const int32_t action = in.I32();
    const int32_t numberid = in.I32();
    const int32_t areaid = in.I32();
    const int32_t value1 = in.I32();
    const int32_t value2 = in.I32();
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int32_t entered = 0;
    RoomMember* member = MemberOf(link, &entered);
    if (!in.Ok() || !member || entered != matchid)
        return;
    // Action 1 stands the sender up whatever the other fields say. Action 2 must name the sender
    // itself, with the target's table and seat in the two values. Action 3 names the invited
    // player, with the table in the first value. Actions 2 and 3 refresh the sender first, so that
    // they judge its present data.
    if (action == 1)
        Seat(link, matchid, *member, -1, -1, false);
    else if (action == 2 && numberid == member->numberid)
        Remove(link, matchid, Current(*member), value1, value2);
    else if (action == 3)
        Invite(link, matchid, Current(*member), numberid, areaid, value1);
}

// A game client asks for its table's players (the record names its matchid, player, 0 and 4).
void RoomRole::OnPlayerAct(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int32_t matchid = in.I32();
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int32_t entered = 0;
    const RoomMember* member = MemberOf(link, &entered);
    // Onlookers have a table number as well and are answered too; a standing player is not.
    if (in.Ok() && member && entered == matchid && member->tableid != -1)
        TellTablePlayers(link, matchid);
}

// The sender is the link's player; a long text is cut (at a byte: the hall does not read GBK).
void RoomRole::OnChat(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int32_t matchid = in.I32();
    const int32_t channel = in.I32();
    in.I32();  // the sender's numberid and areaid, as the record names them
    in.I32();
    const std::string text = in.Text();
    in.Text();  // the nickname
    in.I32();
    const std::string sound = in.Text();
    const int32_t colour = in.I32();
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int32_t entered = 0;
    const RoomMember* sender = MemberOf(link, &entered);
    if (!in.Ok() || !sender || entered != matchid)
        return;
    // The numberid, areaid and nickname come from the room's record, not from the frame. A sound
    // is passed on for a quip only.
    const BodyWriter line = ChatBody(matchid, channel, *sender, text, colour, channel == kQuip ? sound : "");
    // Room chat and the small speaker reach the sender's room, the big speaker every room, table
    // chat and quips those at the sender's table, onlookers included. The sender gets its own line
    // back in each case.
    if (channel == kRoomChat || channel == kSmallSpeaker) {
        ToEveryone(m_rooms[matchid], kChat, line);
    } else if (channel == kBigSpeaker) {
        for (const auto& [id, room] : m_rooms)
            ToEveryone(room, kChat, line);
    } else if ((channel == kTableChat || channel == kQuip) && sender->tableid != -1) {
        for (const auto& [other, member] : m_rooms[matchid])
            if (member.tableid == sender->tableid)
                Send(*other, kChat, line.Data());
    } else {
        return;
    }
    // Counted once for the sender's room, even when a big speaker line went to all rooms; a
    // dropped line is not counted.
    ++m_chatLines[matchid];
}

// Sitting down and standing up are a seat change and a status; looking on, and an onlooker
// standing up, are a move.
void RoomRole::Seat(SimLink& link, int32_t matchid, RoomMember& member, int32_t tableid, int32_t seat, bool lookOn,
                    const std::string& lockWith)
{
    const int32_t oldtableid = member.tableid, oldseat = member.seat;
    const bool wasLookingOn = member.status == kLookingOn;
    // Called while the record still has the old place, so the callback can look the seat up with
    // SeatOf. It runs for a change of seat as well as for standing up, but not for an onlooker,
    // who holds no seat.
    if (m_seatFreed && oldtableid != -1 && !wasLookingOn)
        m_seatFreed(link, matchid);
    member.tableid = tableid;
    member.seat = seat;
    // Looking on is tested first, since an onlooker has a table number too. A playing member who
    // changes seat becomes seated.
    member.status = lookOn ? kLookingOn : tableid == -1 ? kStanding : kSeated;
    // Must follow the update above, or the leaver would still count as holding a seat. A move
    // within one table keeps its lock.
    if (oldtableid != tableid)
        UnlockIfEmpty(matchid, oldtableid);
    if (!lockWith.empty())
        m_locks[{matchid, tableid}] = lockWith;
    const Room& room = m_rooms[matchid];
    if (lookOn || (wasLookingOn && tableid == -1)) {
        BodyWriter move;
        move.I32(matchid).I32(tableid).I32(seat).I32(oldtableid).I32(0).I32(member.areaid).I32(member.numberid);
        ToEveryone(room, kMovePlayer, move);
    } else {
        // The lock flags are read after the locks were updated: if the last seated player leaves
        // locked table 3 for table 5, table 3 is reported open. An onlooker who sits down comes
        // through here too.
        ToEveryone(room, kChangeSeat,
                   SeatChangeBody(matchid, member, oldtableid, oldseat, m_locks.count({matchid, oldtableid}) != 0,
                                  m_locks.count({matchid, tableid}) != 0));
        TellStatus(room, matchid, member);
    }
    TellTable(room, matchid, oldtableid);
    // A move within one table tells its players once, not twice.
    if (tableid != oldtableid)
        TellTable(room, matchid, tableid);
}

void RoomRole::UnlockIfEmpty(int32_t matchid, int32_t tableid)
{
    if (tableid == -1)
        return;
    const Room& room = m_rooms[matchid];
    // Onlookers do not keep a table locked; once no one is seated or playing there, the password
    // is forgotten.
    const bool held = std::any_of(room.begin(), room.end(), [&](const auto& entry) {
        return entry.second.tableid == tableid && entry.second.status != kLookingOn;
    });
    if (!held)
        m_locks.erase({matchid, tableid});
}

void RoomRole::OnClosed(SimLink& link)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int32_t matchid = 0;
    RoomMember* member = MemberOf(link, &matchid);
    if (!member)
        return;
    // Standing up comes first, while the player is still in the room, so that the freed seat, the
    // lock and the table's players are handled as for any other leaver.
    if (member->tableid != -1)
        Seat(link, matchid, *member, -1, -1, false);
    // A copy, because the erase destroys the record that member points to and the farewell still
    // needs its ids.
    const RoomMember left = *member;
    Room& room = m_rooms[matchid];
    room.erase(&link);
    for (const auto& entry : room)
        Send(*entry.first, kResult, ResultBody(kSeatAction, 0, matchid, left.areaid, left.numberid));
}

}  // namespace hallsim
