// The real server's address that a client sends first (message 100) on a link through a relay.
#include "RelayTarget.h"

#include "RecordIo.h"

CBinaryStream& Serialize100(CBinaryStream& stream, const RelayTarget& record)
{
    recordio::Writer{stream}(record.address, record.port, record.value1, record.value2);
    return stream;
}
