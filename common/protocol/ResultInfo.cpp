// The reply record of every server (message 6).
#include "ResultInfo.h"

#include "RecordIo.h"

#include <algorithm>
#include <cstring>

using namespace recordio;

namespace {

// Builds the reply record and carries it over the stream, with one field list fixing the wire
// order for both directions.
constexpr auto Fields6 = [](auto& io, auto& r) {
    io(r.pid, r.reason, r.ext1, r.ext2, r.ext3, r.ext4, r.ext5, r.extstr);
};

}  // namespace

ResultInfo MakeResultInfo(int32_t pid, int32_t reason, int32_t ext1, int32_t ext2, int32_t ext3, int32_t ext4,
                          int32_t ext5, const std::string& extstr)
{
    ResultInfo record = {};
    record.pid = pid;
    record.reason = reason;
    record.ext1 = ext1;
    record.ext2 = ext2;
    record.ext3 = ext3;
    record.ext4 = ext4;
    record.ext5 = ext5;
    // Cuts a longer text to one byte less than the array; the zero-filled record supplies the
    // terminator. An embedded zero byte is copied, but Serialize6 sends only the text before it.
    std::memcpy(record.extstr, extstr.data(), std::min(extstr.size(), sizeof record.extstr - 1));
    return record;
}

CBinaryStream& Deserialize6(CBinaryStream& stream, ResultInfo& record)
{
    return ReadRecord(stream, record, Fields6);
}

CBinaryStream& Serialize6(CBinaryStream& stream, const ResultInfo& record)
{
    return WriteRecord(stream, record, Fields6);
}
