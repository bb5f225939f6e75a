// The records the lobby writes on the local link to a game client (20009, 20010).
#include "ShellLinkRecords.h"

#include "RecordIo.h"

using namespace recordio;

namespace {

// Writes and reads the two link records, each through one field list shared by both directions, so
// reader and writer keep the same order.
constexpr auto Fields20009 = [](auto& io, auto& r) {
    io(r.title, r.link, r.name, r.tableid, r.seat, r.status, r.numberid, r.areaid);
};
// Both lists follow struct order. Here the two padding bytes between sex and avatar are not
// listed, so the stream's form is not the struct's 80 bytes.
constexpr auto Fields20010 = [](auto& io, auto& r) {
    io(r.matchid, r.lefttime, r.signup, r.waitmatch, r.nickname, r.sex, r.avatar, r.identity, r.baseextra);
};

}  // namespace

CBinaryStream& Serialize20009(CBinaryStream& stream, const ShellRoomInfo& record)
{
    return WriteRecord(stream, record, Fields20009);
}

CBinaryStream& Deserialize20009(CBinaryStream& stream, ShellRoomInfo& record)
{
    return ReadRecord(stream, record, Fields20009);
}

CBinaryStream& Serialize20010(CBinaryStream& stream, const MatchInit& record)
{
    return WriteRecord(stream, record, Fields20010);
}

CBinaryStream& Deserialize20010(CBinaryStream& stream, MatchInit& record)
{
    return ReadRecord(stream, record, Fields20010);
}
