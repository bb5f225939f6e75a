// The enter-room request (message 18004) sent first on a game-server or match link.
#include "EnterRoomRequest.h"

#include "RecordIo.h"

CBinaryStream& Serialize18004(CBinaryStream& stream, const EnterRoomRequest& record)
{
    recordio::Writer{stream}(record.matchid, record.numberid, record.areaid, record.pwddigest, record.address,
                             record.spare, record.last);
    return stream;
}
