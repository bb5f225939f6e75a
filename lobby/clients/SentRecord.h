// Reading back the record of a message a client sends, to note what its answer must match.
#pragma once

#include <cstdint>
#include <cstring>

#include "foundation/stream/BinaryStream.h"

// The record of the body with its reader (Deserialize followed by the id); false when the body
// does not read as one. Any thread.
template <typename Record>
bool ReadSentRecord(const uint8_t* body, int length, CBinaryStream& (*read)(CBinaryStream&, Record&), Record* record)
{
    if (!body || length < 0)
        return false;
    std::memset(record, 0, sizeof *record);
    CBinaryStream stream(false);
    stream.Attach(body, static_cast<size_t>(length));
    try {
        read(stream, *record);
    } catch (...) {
        return false;
    }
    return true;
}
