// The chat and loudspeaker record of message 18003.
#include "ChatRecord.h"

#include "RecordIo.h"

using namespace recordio;

namespace {

// Holds the wire order once for reader and writer, so the two cannot drift apart; it differs from
// the struct, which keeps context and nickname before numberid and areaid.
constexpr auto Fields18003 = [](auto& io, auto& r) {
    io(r.matchid, r.channel, r.numberid, r.areaid, r.context, r.nickname, r.rfield, r.rfieldstr, r.value);
};

}  // namespace

CBinaryStream& Deserialize18003(CBinaryStream& stream, ChatRecord& record)
{
    return ReadRecord(stream, record, Fields18003);
}

CBinaryStream& Serialize18003(CBinaryStream& stream, const ChatRecord& record)
{
    return WriteRecord(stream, record, Fields18003);
}
