// The player records several links carry: the parts of RoomPlayer, messages 10, 11, 12 and 18071.
#include "PlayerRecords.h"

#include <cstring>

#include "RecordIo.h"

using namespace recordio;

namespace {

// Reads, writes, copies and compares player records. Each field-list lambda names a record's
// fields once in wire order, and ReadRecord or WriteRecord runs it with a Reader or a Writer, so
// both directions stay in step. The message lists put the ids first and then call the list of the
// part they carry. A whole RoomPlayer is handled by calling the part functions one after another
// on the same stream, where their order is the wire format.
void CopyBriefText(char (&target)[21], const char (&source)[21])
{
    // The limit of 20 leaves index 20 free for the terminator: a 5-byte name gets it at index 5,
    // an unterminated source is cut to 20 bytes. Target bytes after the terminator keep their old
    // values.
    size_t length = strnlen(source, 20);
    std::memcpy(target, source, length);
    target[length] = '\0';
}

// The order here is the wire order for reading and writing alike; moving, adding or dropping a
// field changes message 10 and RoomPlayer together.
constexpr auto FieldsBaseInfo = [](auto& io, auto& r) {
    io(r.account, r.nickname, r.sex, r.avatar, r.clientavatar, r.identity, r.baseextra, r.memberleftdays, r.memberdays,
       r.seniorleftdays, r.seniordays);
};
constexpr auto FieldsValue = [](auto& io, auto& r) {
    io(r.experience, r.gametime, r.coin1, r.coin2, r.coin3, r.bankcoin3, r.charm, r.flowers, r.prestige, r.morality);
};
constexpr auto FieldsGameInfo = [](auto& io, auto& r) {
    io(r.score, r.wins, r.losses, r.draws, r.status, r.matchid, r.tableid, r.seat, r.gameexperience, r.gameduration,
       r.ext1, r.ext2, r.ext3, r.ext4, r.extra1, r.extra2, r.extra3);
};
// Prefix<21> makes a password of 21 or more bytes fail on reading and cuts it to 20 bytes on
// writing, whatever the size of the array.
constexpr auto FieldsTableOption = [](auto& io, auto& r) {
    io(r.membersOnly, r.noUnwelcome, Prefix<21>(r.password), r.inviteMode, r.limitDelay, r.maxDelay, r.limitMinCoin,
       r.minCoin, r.limitMaxCoin, r.maxCoin, r.limitMinScore, r.minScore, r.limitMaxScore, r.maxScore, r.refuseSameIp,
       r.followedExempt);
};
constexpr auto Fields10 = [](auto& io, auto& r) {
    io(r.areaid, r.numberid);
    FieldsBaseInfo(io, r.info);
};
constexpr auto Fields11 = [](auto& io, auto& r) {
    io(r.areaid, r.numberid);
    FieldsValue(io, r.info);
};
constexpr auto Fields12 = [](auto& io, auto& r) {
    io(r.areaid, r.numberid);
    FieldsGameInfo(io, r.info);
};
// Here numberid comes before areaid, the reverse of messages 10, 11 and 12.
constexpr auto Fields18071 = [](auto& io, auto& r) {
    io(r.matchid, r.numberid, r.areaid);
    FieldsTableOption(io, r.option);
};

}  // namespace

CBinaryStream& DeserializePlayerBaseInfo(CBinaryStream& stream, PlayerBaseInfo& record)
{
    return ReadRecord(stream, record, FieldsBaseInfo);
}

CBinaryStream& SerializePlayerBaseInfo(CBinaryStream& stream, const PlayerBaseInfo& record)
{
    return WriteRecord(stream, record, FieldsBaseInfo);
}

CBinaryStream& DeserializePlayerValue(CBinaryStream& stream, PlayerValue& record)
{
    return ReadRecord(stream, record, FieldsValue);
}

CBinaryStream& SerializePlayerValue(CBinaryStream& stream, const PlayerValue& record)
{
    return WriteRecord(stream, record, FieldsValue);
}

CBinaryStream& DeserializePlayerGameInfo(CBinaryStream& stream, PlayerGameInfo& record)
{
    return ReadRecord(stream, record, FieldsGameInfo);
}

CBinaryStream& SerializePlayerGameInfo(CBinaryStream& stream, const PlayerGameInfo& record)
{
    return WriteRecord(stream, record, FieldsGameInfo);
}

CBinaryStream& Deserialize18071Item(CBinaryStream& stream, TableOption& record)
{
    return ReadRecord(stream, record, FieldsTableOption);
}

CBinaryStream& Serialize18071Item(CBinaryStream& stream, const TableOption& record)
{
    return WriteRecord(stream, record, FieldsTableOption);
}

CBinaryStream& Deserialize10(CBinaryStream& stream, PlayerBaseRecord& record)
{
    return ReadRecord(stream, record, Fields10);
}

CBinaryStream& Serialize10(CBinaryStream& stream, const PlayerBaseRecord& record)
{
    return WriteRecord(stream, record, Fields10);
}

CBinaryStream& Deserialize11(CBinaryStream& stream, PlayerValueRecord& record)
{
    return ReadRecord(stream, record, Fields11);
}

CBinaryStream& Serialize11(CBinaryStream& stream, const PlayerValueRecord& record)
{
    return WriteRecord(stream, record, Fields11);
}

CBinaryStream& Deserialize12(CBinaryStream& stream, PlayerGameRecord& record)
{
    return ReadRecord(stream, record, Fields12);
}

CBinaryStream& Serialize12(CBinaryStream& stream, const PlayerGameRecord& record)
{
    return WriteRecord(stream, record, Fields12);
}

CBinaryStream& Deserialize18071(CBinaryStream& stream, TableOptionRecord& record)
{
    return ReadRecord(stream, record, Fields18071);
}

CBinaryStream& Serialize18071(CBinaryStream& stream, const TableOptionRecord& record)
{
    return WriteRecord(stream, record, Fields18071);
}

CBinaryStream& DeserializeRoomPlayer(CBinaryStream& stream, RoomPlayer& record)
{
    // Must come before the parts: CopyPlayerBrief leaves some fields of its target alone, and
    // without this they would keep what the caller's record held before.
    Zero(record);
    ReadText(stream, record.pwddigest);
    ReadInts(stream, record.numberid, record.areaid, record.extra);
    Deserialize18071Item(stream, record.option);
    // Needs no initialiser, since ReadRecord zero-fills it. Reading the full part here also takes
    // the senior-membership days off the stream, so that the value part starts at the right byte.
    PlayerBaseInfo base;
    DeserializePlayerBaseInfo(stream, base);
    CopyPlayerBrief(record.base, base);
    DeserializePlayerValue(stream, record.value);
    return DeserializePlayerGameInfo(stream, record.game);
}

CBinaryStream& SerializeRoomPlayer(CBinaryStream& stream, const RoomPlayer& record)
{
    WriteText(stream, record.pwddigest);
    WriteInts(stream, record.numberid, record.areaid, record.extra);
    Serialize18071Item(stream, record.option);
    // Writes the base part whole, senior-membership days included; a record that came from
    // DeserializeRoomPlayer sends zeros for them.
    SerializePlayerBaseInfo(stream, record.base);
    SerializePlayerValue(stream, record.value);
    return SerializePlayerGameInfo(stream, record.game);
}

// A field added to PlayerBaseInfo must be added here too, or DeserializeRoomPlayer reads it from
// the stream and then drops it.
void CopyPlayerBrief(PlayerBaseInfo& target, const PlayerBaseInfo& source)
{
    CopyBriefText(target.account, source.account);
    CopyBriefText(target.nickname, source.nickname);
    target.sex = source.sex;
    target.avatar = source.avatar;
    target.clientavatar = source.clientavatar;
    target.identity = source.identity;
    target.baseextra = source.baseextra;
    target.memberleftdays = source.memberleftdays;
    target.memberdays = source.memberdays;
}

bool MatchInfoEquals(const TableOption& a, const TableOption& b)
{
    // strncmp stops at the terminator, so leftover bytes behind a shorter password make no
    // difference, and the array size bounds it when there is no terminator.
    return a.membersOnly == b.membersOnly && a.noUnwelcome == b.noUnwelcome &&
        std::strncmp(a.password, b.password, sizeof a.password) == 0 && a.inviteMode == b.inviteMode &&
        a.limitDelay == b.limitDelay && a.maxDelay == b.maxDelay && a.limitMinCoin == b.limitMinCoin &&
        a.minCoin == b.minCoin && a.limitMaxCoin == b.limitMaxCoin && a.maxCoin == b.maxCoin &&
        a.limitMinScore == b.limitMinScore && a.minScore == b.minScore && a.limitMaxScore == b.limitMaxScore &&
        a.maxScore == b.maxScore && a.refuseSameIp == b.refuseSameIp && a.followedExempt == b.followedExempt;
}
