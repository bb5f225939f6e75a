// The player records several links carry: the parts of RoomPlayer, messages 10, 11, 12 and 18071.
#include "PlayerRecords.h"

#include <cstring>

#include "RecordIo.h"

using namespace recordio;

namespace {

// Turns player data and table options into stream fields and back. The larger messages are built
// from shared parts: 10, 11 and 12 put areaid and numberid before one part each, 18071 puts three
// ids before a table option, and RoomPlayer strings all four parts together. A change to a part
// therefore changes every message that contains it, and reader and writer must keep the same
// order. Two helpers work on the records themselves: one copies the short form of the base info,
// the other compares table options.
void CopyBriefText(char (&target)[21], const char (&source)[21])
{
    // Stopping at 20 keeps the last of the 21 bytes for the terminator: a source with no
    // terminator gives its first 20 characters. Bytes of the target after the terminator keep
    // their old content.
    size_t length = strnlen(source, 20);
    std::memcpy(target, source, length);
    target[length] = '\0';
}

}  // namespace

CBinaryStream& DeserializePlayerBaseInfo(CBinaryStream& stream, PlayerBaseInfo& record)
{
    Zero(record);
    ReadText(stream, record.account);
    ReadText(stream, record.nickname);
    // The two senior fields come last, and CopyPlayerBrief leaves them out, though they are still
    // part of the stream.
    ReadInts(stream, record.sex, record.avatar, record.clientavatar, record.identity, record.baseextra,
             record.memberleftdays, record.memberdays, record.seniorleftdays, record.seniordays);
    return stream;
}

CBinaryStream& SerializePlayerBaseInfo(CBinaryStream& stream, const PlayerBaseInfo& record)
{
    WriteText(stream, record.account);
    WriteText(stream, record.nickname);
    WriteInts(stream, record.sex, record.avatar, record.clientavatar, record.identity, record.baseextra,
              record.memberleftdays, record.memberdays, record.seniorleftdays, record.seniordays);
    return stream;
}

CBinaryStream& DeserializePlayerValue(CBinaryStream& stream, PlayerValue& record)
{
    Zero(record);
    ReadInts(stream, record.experience, record.gametime, record.coin1, record.coin2, record.coin3, record.bankcoin3,
             record.charm, record.flowers, record.prestige, record.morality);
    return stream;
}

CBinaryStream& SerializePlayerValue(CBinaryStream& stream, const PlayerValue& record)
{
    WriteInts(stream, record.experience, record.gametime, record.coin1, record.coin2, record.coin3, record.bankcoin3,
              record.charm, record.flowers, record.prestige, record.morality);
    return stream;
}

CBinaryStream& DeserializePlayerGameInfo(CBinaryStream& stream, PlayerGameInfo& record)
{
    Zero(record);
    // Seventeen values of one type in a row, so the compiler will not notice two exchanged names;
    // compare with the writer when changing the list.
    ReadInts(stream, record.score, record.wins, record.losses, record.draws, record.status, record.matchid,
             record.tableid, record.seat, record.gameexperience, record.gameduration, record.ext1, record.ext2,
             record.ext3, record.ext4, record.extra1, record.extra2, record.extra3);
    return stream;
}

CBinaryStream& SerializePlayerGameInfo(CBinaryStream& stream, const PlayerGameInfo& record)
{
    WriteInts(stream, record.score, record.wins, record.losses, record.draws, record.status, record.matchid,
              record.tableid, record.seat, record.gameexperience, record.gameduration, record.ext1, record.ext2,
              record.ext3, record.ext4, record.extra1, record.extra2, record.extra3);
    return stream;
}

CBinaryStream& Deserialize18071Item(CBinaryStream& stream, TableOption& record)
{
    Zero(record);
    ReadInts(stream, record.membersOnly, record.noUnwelcome);
    // The password stands between the second and third numbers on the wire, which is why the
    // numbers are read in two calls.
    stream.ReadString(record.password, 21);
    ReadInts(stream, record.inviteMode, record.limitDelay, record.maxDelay, record.limitMinCoin, record.minCoin,
             record.limitMaxCoin, record.maxCoin, record.limitMinScore, record.minScore, record.limitMaxScore,
             record.maxScore, record.refuseSameIp, record.followedExempt);
    return stream;
}

CBinaryStream& Serialize18071Item(CBinaryStream& stream, const TableOption& record)
{
    WriteInts(stream, record.membersOnly, record.noUnwelcome);
    // At most 20 characters are written, which leaves room for a terminator in the 21 the reader
    // allows. The bound also stops the scan when the array holds no terminator.
    stream.WriteString(record.password, strnlen(record.password, 20));
    WriteInts(stream, record.inviteMode, record.limitDelay, record.maxDelay, record.limitMinCoin, record.minCoin,
              record.limitMaxCoin, record.maxCoin, record.limitMinScore, record.minScore, record.limitMaxScore,
              record.maxScore, record.refuseSameIp, record.followedExempt);
    return stream;
}

CBinaryStream& Deserialize10(CBinaryStream& stream, PlayerBaseRecord& record)
{
    Zero(record);
    // In messages 10, 11 and 12 areaid leads, while 18071 and RoomPlayer put numberid first.
    ReadInts(stream, record.areaid, record.numberid);
    return DeserializePlayerBaseInfo(stream, record.info);
}

CBinaryStream& Serialize10(CBinaryStream& stream, const PlayerBaseRecord& record)
{
    WriteInts(stream, record.areaid, record.numberid);
    return SerializePlayerBaseInfo(stream, record.info);
}

CBinaryStream& Deserialize11(CBinaryStream& stream, PlayerValueRecord& record)
{
    Zero(record);
    ReadInts(stream, record.areaid, record.numberid);
    return DeserializePlayerValue(stream, record.info);
}

CBinaryStream& Serialize11(CBinaryStream& stream, const PlayerValueRecord& record)
{
    WriteInts(stream, record.areaid, record.numberid);
    return SerializePlayerValue(stream, record.info);
}

CBinaryStream& Deserialize12(CBinaryStream& stream, PlayerGameRecord& record)
{
    Zero(record);
    ReadInts(stream, record.areaid, record.numberid);
    return DeserializePlayerGameInfo(stream, record.info);
}

CBinaryStream& Serialize12(CBinaryStream& stream, const PlayerGameRecord& record)
{
    WriteInts(stream, record.areaid, record.numberid);
    return SerializePlayerGameInfo(stream, record.info);
}

CBinaryStream& Deserialize18071(CBinaryStream& stream, TableOptionRecord& record)
{
    Zero(record);
    // The ids are read here and the rest by the item function, which RoomPlayer uses too, so the
    // option has one layout in both.
    ReadInts(stream, record.matchid, record.numberid, record.areaid);
    return Deserialize18071Item(stream, record.option);
}

CBinaryStream& Serialize18071(CBinaryStream& stream, const TableOptionRecord& record)
{
    WriteInts(stream, record.matchid, record.numberid, record.areaid);
    return Serialize18071Item(stream, record.option);
}

CBinaryStream& DeserializeRoomPlayer(CBinaryStream& stream, RoomPlayer& record)
{
    Zero(record);
    ReadText(stream, record.pwddigest);
    ReadInts(stream, record.numberid, record.areaid, record.extra);
    Deserialize18071Item(stream, record.option);
    // The full base info has to be read to bring the stream to the player value behind it, but
    // only the short form is kept. The local takes all of it, and seniorleftdays and seniordays in
    // the record stay as Zero left them.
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
    // Writes the full layout, senior fields included, so a RoomPlayer that was read by
    // DeserializeRoomPlayer sends the cleared values there and not those it was received with.
    SerializePlayerBaseInfo(stream, record.base);
    SerializePlayerValue(stream, record.value);
    return SerializePlayerGameInfo(stream, record.game);
}

// Leaves seniorleftdays and seniordays of the target untouched, so a caller that must not keep old
// values there has to clear the target beforehand, as DeserializeRoomPlayer does.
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
    // Every field that the 18071 item carries is compared, so a new one must be added here as
    // well. A limit's value counts even when its switch is off: two options with limitDelay 0 but
    // maxDelay 100 and 200 are different. The password is compared as text, so leftover bytes
    // after its terminator do not matter, as they would with memcmp.
    return a.membersOnly == b.membersOnly && a.noUnwelcome == b.noUnwelcome &&
           std::strncmp(a.password, b.password, sizeof a.password) == 0 && a.inviteMode == b.inviteMode &&
           a.limitDelay == b.limitDelay && a.maxDelay == b.maxDelay && a.limitMinCoin == b.limitMinCoin &&
           a.minCoin == b.minCoin && a.limitMaxCoin == b.limitMaxCoin && a.maxCoin == b.maxCoin &&
           a.limitMinScore == b.limitMinScore && a.minScore == b.minScore && a.limitMaxScore == b.limitMaxScore &&
           a.maxScore == b.maxScore && a.refuseSameIp == b.refuseSameIp && a.followedExempt == b.followedExempt;
}
