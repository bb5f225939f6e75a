// The flat player record that the record readers fill and the lists, rooms and game client copy whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// A player's identity (PlayerBaseInfo::identity). A lapsed membership reads as Lapsed
// (RoomPlayer::GetEffectiveIdentity).
struct PlayerIdentity {
    enum : int32_t {
        Lapsed = -1,
        Ordinary = 0,
        Member = 2,
        SeniorMember = 4,
        Administrator = 8,
        SeniorAdministrator = 16,
    };
};

// The name of an identity's rank: "会员", "高级会员", "网管" or "高级网管"; null for any other value.
inline const char* IdentityRankName(int32_t identity)
{
    switch (identity) {
    case PlayerIdentity::Member:
        return "会员";
    case PlayerIdentity::SeniorMember:
        return "高级会员";
    case PlayerIdentity::Administrator:
        return "网管";
    case PlayerIdentity::SeniorAdministrator:
        return "高级网管";
    default:
        return nullptr;
    }
}

// Part one: the base information; also the body of message 10 after areaid and numberid.
struct PlayerBaseInfo {
    char account[21];
    char nickname[21];
    int8_t sex;  // 0 female, 1 male; the signed-in player's own copy holds the character '0' or '1'
    int32_t avatar;
    int32_t clientavatar;
    int32_t identity;  // PlayerIdentity
    int32_t baseextra;
    int32_t memberleftdays;  // negative: the membership has run out
    int32_t memberdays;
    int32_t seniorleftdays;
    int32_t seniordays;
};

// Part two: the player's values; also the body of message 11 after areaid and numberid.
struct PlayerValue {
    int32_t experience;
    int32_t gametime;
    int32_t coin1;
    int32_t coin2;
    int32_t coin3;
    int32_t bankcoin3;
    int32_t charm;
    int32_t flowers;
    int32_t prestige;
    int32_t morality;
};

// Part three: the game information; also the body of message 12 after areaid and numberid.
// In memory `reserved` sits before ext1 and ext4 comes last; the wire order differs.
struct PlayerGameInfo {
    int32_t score = 0;
    int32_t wins = 0;
    int32_t losses = 0;
    int32_t draws = 0;
    int32_t status = 0;  // 1 standing, 2/4 seated, 8/0x20000 playing, 0x80000 looking on
    int32_t matchid = 0;
    int32_t tableid = -1;  // -1: not at a table
    int32_t seat = -1;  // -1: not seated
    int32_t gameexperience = 0;
    int32_t gameduration = 0;
    int32_t reserved = 0;  // never carried by any record
    int32_t ext1 = 0;
    int32_t ext2 = 0;
    int32_t ext3 = 0;
    int32_t extra1 = 0;
    int32_t extra2 = 0;
    int32_t extra3 = 0;
    int32_t ext4 = 0;
};

// The table options a player sets in the room; a raw image of this layout is also stored on disk.
struct TableOption {
    uint8_t membersOnly;
    uint8_t noUnwelcome;
    char password[22];  // readers fill at most the first 21 bytes
    int32_t inviteMode;  // 0 accept all invitations, 1 none, 2 only from followed players
    uint8_t limitDelay;
    int32_t maxDelay;
    uint8_t limitMinCoin;
    int32_t minCoin;
    uint8_t limitMaxCoin;
    int32_t maxCoin;
    uint8_t limitMinScore;
    int32_t minScore;
    uint8_t limitMaxScore;
    int32_t maxScore;
    uint8_t refuseSameIp;
    uint8_t followedExempt;
};

// One player as the rooms and the game client hold it; copied whole, never field by field.
struct RoomPlayer {
    PlayerBaseInfo base;
    PlayerValue value;
    PlayerGameInfo game;
    char pwddigest[33];
    int32_t numberid;
    int32_t areaid;
    int32_t extra;
    TableOption option;

    // Clears the whole record, then sets tableid and seat to -1.
    RoomPlayer()
    {
        std::memset(static_cast<void*>(this), 0, sizeof(RoomPlayer));
        game.tableid = -1;
        game.seat = -1;
    }

    // A lapsed membership counts as none: Lapsed for a member's identity with negative days left.
    int32_t GetEffectiveIdentity() const
    {
        if (base.identity >= PlayerIdentity::Member && base.memberleftdays < 0)
            return PlayerIdentity::Lapsed;
        return base.identity;
    }

    // A member: identity Member or more with membership days not negative.
    bool IsMember() const { return GetEffectiveIdentity() >= PlayerIdentity::Member; }
};

static_assert(sizeof(PlayerBaseInfo) == 76);
static_assert(offsetof(PlayerBaseInfo, sex) == 42);
static_assert(offsetof(PlayerBaseInfo, avatar) == 44);
static_assert(offsetof(PlayerBaseInfo, seniordays) == 72);
static_assert(sizeof(PlayerValue) == 40);
static_assert(sizeof(PlayerGameInfo) == 72);
static_assert(offsetof(PlayerGameInfo, reserved) == 40);
static_assert(offsetof(PlayerGameInfo, ext4) == 68);
static_assert(sizeof(TableOption) == 72);
static_assert(offsetof(TableOption, password) == 2);
static_assert(offsetof(TableOption, inviteMode) == 24);
static_assert(offsetof(TableOption, limitDelay) == 28);
static_assert(offsetof(TableOption, maxDelay) == 32);
static_assert(offsetof(TableOption, maxScore) == 64);
static_assert(offsetof(TableOption, refuseSameIp) == 68);
static_assert(offsetof(TableOption, followedExempt) == 69);
static_assert(offsetof(RoomPlayer, base) == 0);
static_assert(offsetof(RoomPlayer, value) == 76);
static_assert(offsetof(RoomPlayer, game) == 116);
static_assert(offsetof(RoomPlayer, pwddigest) == 188);
static_assert(offsetof(RoomPlayer, numberid) == 224);
static_assert(offsetof(RoomPlayer, areaid) == 228);
static_assert(offsetof(RoomPlayer, extra) == 232);
static_assert(offsetof(RoomPlayer, option) == 236);
static_assert(sizeof(RoomPlayer) == 308);
