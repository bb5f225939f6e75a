// The rooms' requests between players: table options, relations, removals from a table and invitations.
#include "RoomRole.h"

#include "HallRole.h"
#include "common/protocol/GameMsgId.h"

namespace hallsim {

namespace {

constexpr int kResult = GameMsgId::Result, kSeatAction = GameMsgId::SeatAction, kRelation = GameMsgId::Relation;
constexpr int32_t kSeated = 2, kLookingOn = 0x80000;
constexpr int32_t kRemoved = 2, kInvited = 3;  // the reasons of the seat actions' results
// ext5 of an invitation: 1 it reaches the player, 2 the player takes none, 3 only from those it follows.
constexpr int32_t kInvitation = 1, kTakesNone = 2, kTakesFollowed = 3;
constexpr int32_t kInviteNone = 1, kInviteFollowed = 2;  // the invite modes of the table options
constexpr int32_t kFollow = 1, kShun = 2;
constexpr int32_t kMemberIdentity = 2;

void Send(SimLink& link, int id, const std::vector<uint8_t>& body)
{
    link.SendFrame(id, body.data(), static_cast<int>(body.size()));
}

bool IsMember(const RoomMember& player)
{
    return player.identity >= kMemberIdentity && player.memberleftdays >= 0;
}

}  // namespace

int32_t RoomRole::Relation(int32_t from, int32_t to) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const auto found = m_relations.find({from, to});
    return found == m_relations.end() ? 0 : found->second;
}

// 18071: matchid, numberid, areaid, then the options field by field (two flags, the password, the
// invite mode, the limits).
void RoomRole::OnTableOptions(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    in.I32();  // matchid
    const int32_t numberid = in.I32();
    in.I32();  // areaid
    Options options;
    in.U8();  // members only
    in.U8();  // no unwelcome players
    options.password = in.Text();
    options.inviteMode = in.I32();
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int32_t matchid = 0;
    const RoomMember* member = MemberOf(link, &matchid);
    if (!in.Ok() || !member || member->numberid != numberid)
        return;
    options.raw.assign(frame.body.begin() + 12, frame.body.end());
    m_options[numberid] = options;
}

// 18007: areaid, numberid, the other player's areaid and numberid, the relation; answered with
// itself once kept.
void RoomRole::OnRelation(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    in.I32();
    const int32_t numberid = in.I32();
    in.I32();
    const int32_t other = in.I32();
    const int32_t kind = in.I32();
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int32_t matchid = 0;
    const RoomMember* member = MemberOf(link, &matchid);
    if (!in.Ok() || !member || member->numberid != numberid || other == numberid || (kind != kFollow && kind != kShun))
        return;
    m_relations[{numberid, other}] = kind;
    Send(link, kRelation, frame.body);
}

// A member seated at the table removes a seated player who is not playing: the removed player
// hears who did it while it still holds the seat, then stands up.
void RoomRole::Remove(SimLink& link, int32_t matchid, const RoomMember& remover, int32_t tableid, int32_t seat)
{
    if (!IsMember(remover) || remover.status == kLookingOn || remover.tableid != tableid || remover.seat == seat)
        return;
    const auto [target, held] = Holder(matchid, tableid, seat);
    if (!target || target == &link || held->status != kSeated)
        return;
    Send(*target, kResult, ResultBody(kSeatAction, kRemoved, matchid, remover.areaid, remover.numberid, 0, seat));
    Seat(*target, matchid, *held, -1, -1, false);
}

// A seated player who is not playing invites another of the room to its table.
void RoomRole::Invite(SimLink& link, int32_t matchid, const RoomMember& inviter, int32_t numberid, int32_t areaid,
                      int32_t tableid)
{
    if (inviter.status != kSeated || inviter.tableid != tableid || numberid == inviter.numberid)
        return;
    for (const auto& [other, member] : m_rooms[matchid]) {
        if (member.numberid != numberid || member.areaid != areaid)
            continue;
        const auto options = m_options.find(numberid);
        const int32_t mode = options == m_options.end() ? 0 : options->second.inviteMode;
        if (mode == kInviteNone) {
            Send(link, kResult, ResultBody(kSeatAction, kInvited, matchid, areaid, numberid, tableid, kTakesNone));
        } else if (mode == kInviteFollowed && Relation(numberid, inviter.numberid) != kFollow) {
            Send(link, kResult, ResultBody(kSeatAction, kInvited, matchid, areaid, numberid, tableid, kTakesFollowed));
        } else {
            Send(*other, kResult,
                 ResultBody(kSeatAction, kInvited, matchid, inviter.areaid, inviter.numberid, tableid, kInvitation));
        }
        return;
    }
}

}  // namespace hallsim
