// The reply record of every server (message 6).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/stream/BinaryStream.h"

struct ResultInfo {
    int32_t pid;  // the id of the request that this answers
    int32_t reason;  // the server's result code
    int32_t ext1;  // ext1 to ext5: values whose meaning depends on pid
    int32_t ext2;
    int32_t ext3;
    int32_t ext4;
    int32_t ext5;
    char extstr[256];
};
static_assert(sizeof(ResultInfo) == 284);

// The record of a result's fields, as a sink operation gets them; the text is cut to 255 bytes.
ResultInfo MakeResultInfo(int32_t pid, int32_t reason, int32_t ext1, int32_t ext2, int32_t ext3, int32_t ext4,
                          int32_t ext5, const std::string& extstr);

CBinaryStream& Deserialize6(CBinaryStream& stream, ResultInfo& record);
CBinaryStream& Serialize6(CBinaryStream& stream, const ResultInfo& record);
