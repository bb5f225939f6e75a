// The reply record of every server (message 6).
#include "ResultInfo.h"

#include "RecordIo.h"

using namespace recordio;

namespace {

constexpr auto Fields6 = [](auto& io, auto& r) {
    io(r.pid, r.reason, r.ext1, r.ext2, r.ext3, r.ext4, r.ext5, r.extstr);
};

}  // namespace

CBinaryStream& Deserialize6(CBinaryStream& stream, ResultInfo& record)
{
    return ReadRecord(stream, record, Fields6);
}

CBinaryStream& Serialize6(CBinaryStream& stream, const ResultInfo& record)
{
    return WriteRecord(stream, record, Fields6);
}
