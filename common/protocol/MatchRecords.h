// The match records of the game and match links: start, steps, results, ranks, lists and bonuses.
#pragma once

#include <cstdint>

#include "foundation/stream/BinaryStream.h"

// Message 18040 (also the local link's 20007).
struct MatchStart {
    int32_t matchid;
    int32_t startlongs;
};

// Message 18041.
struct MatchStep {
    int32_t matchid;
    int32_t value2;
    int32_t value3;
    char text1[50];
    char text2[50];
    char text3[50];
    char text4[50];
    int32_t value4;
    char text5[50];
};
static_assert(sizeof(MatchStep) == 268);

// Message 18060, in wire order (the colour first, then the match id and a value nothing reads); the
// reader and the writer cut the counts to 0..20 and 0..6.
struct GameResult {
    static constexpr int32_t kDescCapacity = 20;
    static constexpr int32_t kLineCapacity = 6;

    int32_t colour;  // a COLORREF, the colour of every line of the result
    int32_t matchid;
    int32_t value3;
    int32_t desccount;
    char desc[kDescCapacity][65];
    int32_t rscount;
    char rs[kLineCapacity][450];
};
static_assert(sizeof(GameResult) == 4020);

// One line of message 18103.
struct RankEntry {
    int32_t rank;
    char name[21];  // the nickname
    int32_t status;  // 1 and 2 give the player list's two match icons
    int32_t val1;
    int32_t value4;  // the value the table's player list shows after val1
    int32_t value5;
};
static_assert(sizeof(RankEntry) == 44);

// Message 18103.
struct RankList {
    static constexpr int16_t kCapacity = 30;

    char text[255];
    int32_t value1;
    int32_t value2;
    int32_t matchid;
    int32_t value4;
    int16_t count;
    RankEntry entries[kCapacity];
};

// Message 18100: the player's matches; the count is cut to 0..20.
struct MyMatchList {
    static constexpr int16_t kCapacity = 20;

    int16_t count;
    int32_t pairs[kCapacity][2];
};

// One entry of message 18101, a match's live state; in wire order, which puts the flag before the
// start time.
struct MatchStatusEntry {
    int32_t itemid;  // the game-list entry
    int32_t matchid;
    int16_t status;  // 0 or 1 open for sign-up, 2 started, 3 ended, 4 ended and removed
    int32_t signup;  // players signed up
    int32_t online;  // players present
    int32_t lefttime;  // seconds until the match starts
    uint8_t flag;
    int32_t starttime;  // seconds since 1970
};

// Message 18101.
struct MatchStatusList {
    static constexpr int16_t kCapacity = 50;

    int16_t count;
    MatchStatusEntry entries[kCapacity];
};

// Message 18105; the count of texts is cut to 0..4.
struct MatchBonus {
    static constexpr int32_t kCapacity = 4;

    int32_t matchid;
    char greet[128];  // the award's heading
    int32_t count;
    char texts[kCapacity][128];  // the prize lines
    char bestrank[128];  // the player's best result in this match
    int32_t value2;
};

// Message 18106.
struct MatchLeave {
    int32_t matchid;
    int32_t value2;
    char text[200];
};

// Message 18107; the count is cut to 0..50.
struct SignupNumList {
    static constexpr int16_t kCapacity = 50;

    int16_t count;
    int32_t entries[kCapacity][3];
};

// Message 18110, the match's figures; what value2 and value3 hold depends on the kind: 0 the two
// entrant figures the table shows as "value2/value3", 1 in value2 how many go on (0 in the final).
// A game client asks for them with kind 2 and the match id.
struct MatchParams {
    int16_t kind;
    int32_t matchid;
    int32_t value2;
    int32_t value3;
    int32_t value4;
    char text[500];
};

CBinaryStream& Deserialize18040(CBinaryStream& stream, MatchStart& record);
CBinaryStream& Serialize18040(CBinaryStream& stream, const MatchStart& record);
CBinaryStream& Deserialize18041(CBinaryStream& stream, MatchStep& record);
CBinaryStream& Serialize18041(CBinaryStream& stream, const MatchStep& record);
CBinaryStream& Deserialize18060(CBinaryStream& stream, GameResult& record);
CBinaryStream& Serialize18060(CBinaryStream& stream, const GameResult& record);
void Clear18103Record(RankList& record);
CBinaryStream& Deserialize18103(CBinaryStream& stream, RankList& record);
CBinaryStream& Serialize18103(CBinaryStream& stream, const RankList& record);
CBinaryStream& Deserialize18100(CBinaryStream& stream, MyMatchList& record);
CBinaryStream& Serialize18100(CBinaryStream& stream, const MyMatchList& record);
CBinaryStream& Deserialize18101(CBinaryStream& stream, MatchStatusList& record);
CBinaryStream& Serialize18101(CBinaryStream& stream, const MatchStatusList& record);
CBinaryStream& Deserialize18105(CBinaryStream& stream, MatchBonus& record);
CBinaryStream& Serialize18105(CBinaryStream& stream, const MatchBonus& record);
CBinaryStream& Deserialize18106(CBinaryStream& stream, MatchLeave& record);
CBinaryStream& Serialize18106(CBinaryStream& stream, const MatchLeave& record);
CBinaryStream& Deserialize18107(CBinaryStream& stream, SignupNumList& record);
CBinaryStream& Serialize18107(CBinaryStream& stream, const SignupNumList& record);
CBinaryStream& Deserialize18110(CBinaryStream& stream, MatchParams& record);
CBinaryStream& Serialize18110(CBinaryStream& stream, const MatchParams& record);
