// The chat and loudspeaker record of message 18003.
#pragma once

#include <cstdint>

#include "foundation/stream/BinaryStream.h"

// On the wire the four ids come first: matchid, channel, numberid, areaid, context, nickname,
// rfield, rfieldstr, value.
struct ChatRecord {
    int32_t matchid;
    int32_t channel;
    char context[401];
    char nickname[21];
    int32_t numberid;
    int32_t areaid;
    int32_t rfield;
    char rfieldstr[401];
    int32_t value;
};
static_assert(sizeof(ChatRecord) == 852);

// The channel of a ChatRecord: who speaks, and where and how the line shows. A value is one
// channel; only the game-module bits are tested as bits.
struct ChatChannel {
    enum : int32_t {
        Hall = 0,                    // the hall's own text, every room
        System = 1,                  // "系统消息", every room
        Whisper = 2,                 // "[私聊]", to one player of the table
        Table = 4,                   // the table's chat, also handed to the game module
        SmallSpeaker = 8,            // "[小喇叭]", the room of the record's matchid
        BigSpeaker = 16,             // "[大喇叭]", every room
        Quip = 32,                   // a quip and its sound file
        Room = 64,                   // a room's own chat line
        GameModuleBits = 0x1C00,     // 0x400, 0x800, 0x1000: for the game module only, no chat line
        Notice = 0x2000,             // the hall's notice in the game client
        SquareMatch = 0x4000,        // "[广场赛]"
        Match = 0x8000,              // "[比赛]"
        GameMaster = 0x10000,        // "[网管]"
        Patrol = 0x20000,            // "[巡查]"
        Relayed = 0x40000,           // "[传音]"
        FarSight = 0x80000,          // "[千里眼]"
        Wish = 0x100000,             // "[祝福]", the wish dialog's chat
        Congratulation = 0x200000,   // "[祝贺]", as are the next two
        Congratulation2 = 0x400000,
        Congratulation3 = 0x800000,
        Warning = 0x1000000,         // "[警告]"
        Advert = 0x2000000,          // "[广告]"
    };
};

CBinaryStream& Deserialize18003(CBinaryStream& stream, ChatRecord& record);
CBinaryStream& Serialize18003(CBinaryStream& stream, const ChatRecord& record);
