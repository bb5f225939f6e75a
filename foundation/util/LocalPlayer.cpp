// The signed-in player's record and relations, and the texts shown from player values.
#include "LocalPlayer.h"

#include <cstdio>
#include <cstring>

// Keeps the signed-in player's record, the relations to other players and an exchange text behind
// one lock, and turns player values into the strings shown in lists and on the player's card.
// PlayerColumnText sorts a column kind by number range into the base, value and game helpers,
// which answer an empty string for a kind they do not know. Title and level columns are worked out
// from thresholds instead of being read from a field. These helpers use the record passed in and
// take no lock; ActivityText alone reads this global, through a copy from GetSelf.
CLocalPlayer g_localPlayer;

namespace {

// strnlen stops at capacity, so an array filled to its last byte without a terminator is not read
// past its end.
std::string FixedText(const char* text, size_t capacity)
{
    return std::string(text, strnlen(text, capacity));
}

std::string Number(int64_t value)
{
    return std::to_string(value);
}

// Records of the room and the player's own carry the sex as its character digit, records made
// elsewhere as the number: either reads.
const char* SexText(int32_t sex)
{
    // The digits '0' and '1' are 48 and 49, so they cannot be confused with the numbers 0 and 1.
    if (sex == 0 || sex == '0')
        return "女";
    if (sex == 1 || sex == '1')
        return "男";
    return "未知";
}

const char* IdentityName(int32_t identity)
{
    // Identities are matched as whole values, not as bit flags: 6 matches neither 2 nor 4 and gets
    // the default text.
    switch (identity) {
    case 2:
        return "会员";
    case 4:
        return "高级会员";
    case 8:
        return "网管";
    case 16:
        return "高级网管";
    default:
        return "普通权限";
    }
}

std::string WinRateText(const PlayerGameInfo& game)
{
    // The cast on the first term makes the whole sum 64-bit. No games at all would give 0 / 0,
    // hence the fixed text below. With 3 wins and 1 loss the result is "75.00%"; with 1 win in 20
    // games it is " 5.00%", padded to five characters before the sign.
    int64_t played = int64_t(game.wins) + game.losses + game.draws;
    if (played == 0)
        return "100%";
    char text[64];
    std::snprintf(text, sizeof text, "%5.2f%%", double(game.wins) / double(played) * 100.0);
    return text;
}

// The first title whose threshold is above ext3; "--" when ext3 reaches every threshold.
std::string TitleByExt3(int32_t ext3, const std::vector<LevelTitle>& titles)
{
    // The comparison is strict: with thresholds 10 and 20, an ext3 of 10 already gets the second
    // title.
    for (const LevelTitle& entry : titles)
        if (entry.threshold > ext3)
            return FixedText(entry.title, sizeof entry.title);
    return "--";
}

// The first title whose threshold reaches the score, else the last title.
std::string TitleByScore(int32_t score, const std::vector<LevelTitle>& titles)
{
    // Equality counts here, unlike in TitleByExt3: with thresholds 10 and 20, a score of 10 still
    // gets the first title. The fallback to titles.back() needs a non-empty table, which TitleText
    // checks first.
    for (const LevelTitle& entry : titles)
        if (entry.threshold >= score)
            return FixedText(entry.title, sizeof entry.title);
    return FixedText(titles.back().title, sizeof titles.back().title);
}

// A missing or empty table gives "-", as distinct from the "--" for an ext3 beyond the thresholds.
// Kind 37 goes by ext3; 39, the other kind sent here, goes by score.
std::string TitleText(int32_t kind, const RoomPlayer& player, const std::vector<LevelTitle>* titles)
{
    if (!titles || titles->empty())
        return "-";
    if (kind == 37)
        return TitleByExt3(player.game.ext3, *titles);
    return TitleByScore(player.game.score, *titles);
}

std::string BaseColumnText(int32_t kind, const RoomPlayer& player)
{
    const PlayerBaseInfo& base = player.base;
    switch (kind) {
    case 1:
        return FixedText(base.account, sizeof base.account);
    case 2:
        return FixedText(base.nickname, sizeof base.nickname);
    case 3:
        return SexText(base.sex);
    case 4:
        return Number(base.avatar);
    case 5:
        return Number(base.clientavatar);
    case 6:
        return Number(player.GetEffectiveIdentity());
    case 7:
        return Number(base.baseextra);
    case 8:
        return Number(base.memberleftdays);
    case 9:
        return Number(base.memberdays);
    default:
        return std::string();
    }
}

std::string ValueColumnText(int32_t kind, const PlayerValue& value)
{
    switch (kind) {
    case 10:
        return Number(value.experience);
    case 11:
        return Number(value.coin1);
    case 12:
        return Number(value.coin2);
    case 13:
        return Number(value.coin3);
    case 14:
        return Number(value.bankcoin3);
    case 40:
        return Number(LevelFromExperience(value.experience));
    case 41:
        return Number(value.charm);
    case 42:
        return Number(value.prestige);
    case 43:
        return Number(value.morality);
    case 44:
        return Number(value.flowers);
    default:
        return std::string();
    }
}

std::string GameColumnText(int32_t kind, const PlayerGameInfo& game)
{
    switch (kind) {
    case 15:
        return Number(game.score);
    case 16:
        return Number(int64_t(game.wins) + game.losses + game.draws);
    case 17:
        return WinRateText(game);
    case 18:
        return Number(game.wins);
    case 19:
        return Number(game.losses);
    case 20:
        return Number(game.draws);
    case 21:
        return Number(game.status);
    case 22:
        return Number(game.matchid);
    case 23:
        // A tableid or seat of -1 leaves the cell blank, while 0 is shown as a number.
        return game.tableid == -1 ? std::string() : Number(game.tableid);
    case 24:
        return game.seat == -1 ? std::string() : Number(game.seat);
    case 25:
        return Number(game.gameexperience);
    case 26:
        return Number(game.gameduration);
    case 27:
        return Number(game.ext1);
    case 28:
        return Number(game.ext2);
    case 29:
        return game.ext3 == 0 ? std::string("-") : Number(game.ext3);
    case 30:
        return Number(game.ext4);
    case 31:
        return Number(game.extra1);
    case 32:
        return Number(game.extra2);
    case 33:
        return Number(game.extra3);
    default:
        return std::string();
    }
}

}  // namespace

// The copy is complete before the lock is released, so the caller gets one consistent record and
// can read it without m_lock.
RoomPlayer CLocalPlayer::GetSelf() const
{
    CAutoLock lock(&m_lock);
    return m_self;
}

void CLocalPlayer::SetSelf(const RoomPlayer& self)
{
    CAutoLock lock(&m_lock);
    m_self = self;
}

bool CLocalPlayer::IsSelf(const RoomPlayer* player) const
{
    if (!player)
        return false;
    CAutoLock lock(&m_lock);
    if (player->areaid != m_self.areaid)
        return false;
    if (player->numberid == m_self.numberid)
        return true;
    return std::strncmp(player->base.account, m_self.base.account, sizeof m_self.base.account) == 0;
}

// Both halves go through uint32_t so that a negative number is not sign-extended: areaid 1 with
// numberid -1 gives 0x00000001FFFFFFFF, where a plain widening would set the area bits as well.
uint64_t CLocalPlayer::RelationKey(int32_t areaid, int32_t numberid)
{
    return (uint64_t(uint32_t(areaid)) << 32) | uint32_t(numberid);
}

int32_t CLocalPlayer::GetRelation(int32_t areaid, int32_t numberid) const
{
    CAutoLock lock(&m_lock);
    auto found = m_relations.find(RelationKey(areaid, numberid));
    return found == m_relations.end() ? 0 : found->second;
}

// None (0) is what an unknown player has, so it is not stored; a new relation beyond
// kMaxRelations is dropped, so the players servers name cannot grow the table without end.
void CLocalPlayer::SetRelation(int32_t areaid, int32_t numberid, int32_t value)
{
    CAutoLock lock(&m_lock);
    const auto found = m_relations.find(RelationKey(areaid, numberid));
    if (found == m_relations.end()) {
        // The limit is tested for new keys only, so with a full table existing relations can still
        // be changed or erased.
        if (value == 0 || m_relations.size() >= kMaxRelations)
            return;
        m_relations.emplace(RelationKey(areaid, numberid), value);
        ++m_relationChanges;
        return;
    }
    if (found->second == value)
        return;
    // Counted under the same lock as the change itself; storing an equal value has already
    // returned above and leaves the count alone.
    ++m_relationChanges;
    if (value == 0)
        m_relations.erase(found);
    else
        found->second = value;
}

size_t CLocalPlayer::GetRelationCount() const
{
    CAutoLock lock(&m_lock);
    return m_relations.size();
}

uint64_t CLocalPlayer::GetRelationChanges() const
{
    CAutoLock lock(&m_lock);
    return m_relationChanges;
}

std::string CLocalPlayer::GetExchangeText() const
{
    CAutoLock lock(&m_lock);
    return FixedText(m_exchangeText, sizeof m_exchangeText);
}

void CLocalPlayer::SetExchangeText(const char* text)
{
    CAutoLock lock(&m_lock);
    // The text must not be null. One byte is held back for the terminator, and older bytes after
    // it do no harm because GetExchangeText stops at the first zero.
    size_t length = strnlen(text, sizeof m_exchangeText - 1);
    std::memcpy(m_exchangeText, text, length);
    m_exchangeText[length] = '\0';
}

// Each level has an upper limit of 10 n(n+4): 50 for level 1, 120 for level 2, 40920 for level 62.
// So 50 is still level 1, 51 is level 2, 40921 is level 63, and a negative experience gives level
// 1.
int32_t LevelFromExperience(int32_t experience)
{
    // n(n+4) >= experience / 10, compared exactly as 10 n(n+4) >= experience.
    for (int32_t level = 1; level <= 62; ++level)
        if (int64_t(10) * level * (level + 4) >= experience)
            return level;
    return 63;
}

// Takes the largest unit that still fits, so the codes come out in falling order: 21 = 16 + 4 + 1
// gives "012" and 63 gives "000111222". A level of 0 or less gives an empty text.
std::string LevelIconText(int32_t level)
{
    std::string icons;
    while (level > 0) {
        if (level >= 16) {
            icons += '0';
            level -= 16;
        } else if (level >= 4) {
            icons += '1';
            level -= 4;
        } else {
            icons += '2';
            level -= 1;
        }
    }
    return icons;
}

std::string ActivityText()
{
    int32_t experience = g_localPlayer.GetSelf().value.experience;
    double active = experience * 0.1;
    int32_t level = LevelFromExperience(experience);
    // Level 63 has no next level and shows 0. An experience of 100 is 10.0 days and level 2, whose
    // limit is 2 * 6 = 12 days, so 12 - 10 + 1 = 3.0 is shown.
    double toNext = level < 63 ? level * (level + 4) - active + 1 : 0.0;
    char text[128];
    std::snprintf(text, sizeof text, "活跃：%.1f天   等级：%d   距离升级：%.1f", active, level, toNext);
    return text;
}

// The ranges must stay in step with the cases of the helpers: a kind added to a helper but not
// covered here falls through to the switch and yields an empty text.
std::string PlayerColumnText(int32_t kind, const RoomPlayer& player, const std::vector<LevelTitle>* titles)
{
    if (kind >= 1 && kind <= 9)
        return BaseColumnText(kind, player);
    if ((kind >= 10 && kind <= 14) || (kind >= 40 && kind <= 44))
        return ValueColumnText(kind, player.value);
    if (kind >= 15 && kind <= 33)
        return GameColumnText(kind, player.game);
    switch (kind) {
    case 34:
        return Number(player.numberid);
    case 35:
        return Number(player.areaid);
    case 36:
        return "1";
    case 37:
    case 39:
        return TitleText(kind, player, titles);
    case 38:
        return IdentityName(player.GetEffectiveIdentity());
    default:
        return std::string();
    }
}
