// Bodies of the game and match records, built field by field with the test hall's own writer.
#pragma once

#include <string>
#include <vector>

#include "tools/hallsim/SimBody.h"

namespace wire {

using hallsim::BodyWriter;

// A RoomPlayer as the servers send it; its base part carries senior days 12.
inline BodyWriter& RoomPlayer(BodyWriter& body, int32_t numberid, const std::string& nickname)
{
    // The strings and small numbers are fixed filler; only numberid and nickname vary between
    // callers, so a test can tell two players apart by those alone.
    body.Text("digest").I32(numberid).I32(2).I32(3);
    body.U8(1).U8(0).Text("pw");
    for (int i = 0; i < 6; ++i)
        body.I32(i).U8(1);
    body.U8(1);
    body.Text("acc").Text(nickname).I8(1);
    // The eight values go out in this order and all differ, so a reader that swaps two of them
    // shows it. The senior days are the last one.
    for (int32_t value : {5, 6, 2, 0, 9, 10, 11, 12})
        body.I32(value);
    for (int32_t value = 1; value <= 10; ++value)
        body.I32(value);
    // The count starts again at 1, so each number is the value's place within its own run of 17,
    // not within the whole body.
    for (int32_t value = 1; value <= 17; ++value)
        body.I32(value);
    return body;
}

inline std::vector<uint8_t> Blob(int32_t matchid, const std::vector<uint8_t>& data)
{
    // The byte count goes ahead of the bytes, so an empty vector gives the id and a zero count
    // with nothing after.
    return BodyWriter().I32(matchid).I32(static_cast<int32_t>(data.size())).Bytes(data.data(), data.size()).Data();
}

inline std::vector<uint8_t> Chat(int32_t matchid, const std::string& text)
{
    return BodyWriter().I32(matchid).I32(4).I32(7).I32(8).Text(text).Text("nick").I32(0).Text("").I32(1).Data();
}

inline std::vector<uint8_t> Step(int32_t matchid)
{
    return BodyWriter().I32(matchid).I32(1).I32(2).Text("s1").Text("s2").Text("s3").Text("s4").I32(3).Text("s5").Data();
}

inline std::vector<uint8_t> Result(int32_t matchid)
{
    // The match id comes second here, behind a 1, while Blob, Chat and Step begin with it.
    return BodyWriter().I32(1).I32(matchid).I32(2).I32(2).Text("d1").Text("d2").I32(1).Text("line").Data();
}

inline std::vector<uint8_t> Rank(int32_t matchid, const std::string& name)
{
    return BodyWriter()
        .Text("ranks")
        .I32(1)
        .I32(2)
        .I32(matchid)
        .I32(4)
        .I16(1)
        .I32(1)
        .Text(name)
        .I32(2)
        .I32(3)
        .I32(4)
        .I32(5)
        .Data();
}

}  // namespace wire
