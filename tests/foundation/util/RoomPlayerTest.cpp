// The player record's initial values and its effective identity.
#include "foundation/util/RoomPlayer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks a new RoomPlayer byte for byte, then the identity it reports once the membership days are
// taken into account.
TEST(RoomPlayerTest, AFreshRecordIsZeroButForTableAndSeat)
{
    RoomPlayer player;
    RoomPlayer expected;
    // Clears the padding as well, and memcmp compares it, so a fresh record must hold zeros
    // between its members too.
    std::memset(static_cast<void*>(&expected), 0, sizeof expected);
    expected.game.tableid = -1;
    expected.game.seat = -1;
    EXPECT_EQ(std::memcmp(&player, &expected, sizeof player), 0);
    EXPECT_EQ(player.game.tableid, -1);
    EXPECT_EQ(player.game.seat, -1);
    EXPECT_EQ(player.base.account[0], '\0');
    EXPECT_EQ(player.option.password[0], '\0');
}

// Negative days turn an identity above 1 into -1, as 16 with -5 shows; 0 and 1 stay as they are,
// and 0 days left still counts as valid.
TEST(RoomPlayerTest, EffectiveIdentity)
{
    const struct {
        int32_t identity;
        int32_t memberleftdays;
        int32_t effective;
    } cases[] = {{2, -1, -1}, {16, -5, -1}, {1, -1, 1}, {0, -1, 0}, {2, 0, 2}, {4, 30, 4}};
    RoomPlayer player;
    for (const auto& c : cases) {
        player.base.identity = c.identity;
        player.base.memberleftdays = c.memberleftdays;
        EXPECT_EQ(player.GetEffectiveIdentity(), c.effective) << c.identity << "/" << c.memberleftdays;
    }
}

}  // namespace
