// The reply record of every server (message 6).
#include "ResultInfo.h"

#include "RecordIo.h"

using namespace recordio;

// Moves a ResultInfo as seven integers followed by one text; reading and writing name the fields
// in the same order, so a change to one needs the same change in the other.
CBinaryStream& Deserialize6(CBinaryStream& stream, ResultInfo& record)
{
    Zero(record);
    ReadInts(stream, record.pid, record.reason, record.ext1, record.ext2, record.ext3, record.ext4, record.ext5);
    ReadText(stream, record.extstr);
    return stream;
}

CBinaryStream& Serialize6(CBinaryStream& stream, const ResultInfo& record)
{
    WriteInts(stream, record.pid, record.reason, record.ext1, record.ext2, record.ext3, record.ext4, record.ext5);
    WriteText(stream, record.extstr);
    return stream;
}
