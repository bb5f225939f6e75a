// The chat channels: who speaks, and where and how a chat line shows.
#pragma once

#include <cstdint>

// The channel of a chat record (common/protocol/ChatRecord.h), which the chat view draws with its
// icon. A value is one channel; only the game-module bits are tested as bits.
struct ChatChannel {
    enum : int32_t {
        Hall = 0,  // the hall's own text, every room
        System = 1,  // "系统消息", every room
        Whisper = 2,  // "[私聊]", to one player of the table
        Table = 4,  // the table's chat, also handed to the game module
        SmallSpeaker = 8,  // "[小喇叭]", the room of the record's matchid
        BigSpeaker = 16,  // "[大喇叭]", every room
        Quip = 32,  // a quip and its sound file
        Room = 64,  // a room's own chat line
        GameModuleBits = 0x1C00,  // 0x400, 0x800, 0x1000: for the game module only, no chat line
        Notice = 0x2000,  // the hall's notice in the game client
        SquareMatch = 0x4000,  // "[广场赛]"
        Match = 0x8000,  // "[比赛]"
        GameMaster = 0x10000,  // "[网管]"
        Patrol = 0x20000,  // "[巡查]"
        Relayed = 0x40000,  // "[传音]"
        FarSight = 0x80000,  // "[千里眼]"
        Wish = 0x100000,  // "[祝福]", the wish dialog's chat
        Congratulation = 0x200000,  // "[祝贺]", as are the next two
        Congratulation2 = 0x400000,
        Congratulation3 = 0x800000,
        Warning = 0x1000000,  // "[警告]"
        Advert = 0x2000000,  // "[广告]"
    };
};
