// The game-master consoles' output texts: player data, identity, login and money records, same-IP lists.
#include "GmText.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "foundation/util/FieldText.h"
#include "foundation/util/FileUtil.h"

namespace {

// Game-master records become plain text here, mostly built line by line through this helper, which
// cuts a line at 511 bytes, its line end included. Fixed character fields pass through FieldText
// before they are printed, and list counts are clamped before entries are indexed. The same-IP
// list takes two steps: BuildSameIpList joins the online list with the known players, counts and
// sorts them, and FormatSameIpList prints the entries in the order it is given.
template <typename... Values> void AppendLine(std::string& out, const char* format, Values... values)
{
    char line[512];
    std::snprintf(line, sizeof line, format, values...);
    out += line;
}

// "%Y-%m-%d %H:%M:%S " of seconds since 1970, local time.
std::string LocalDateTime(int32_t seconds)
{
    // Going through uint32_t keeps the top bit from becoming a sign: -2147483648 is read as
    // 2147483648, a moment in January 2038, not a date in 1901.
    const time_t when = static_cast<time_t>(static_cast<uint32_t>(seconds));
    struct tm local {};
    localtime_r(&when, &local);
    char text[32];
    // The result is 20 characters with its closing space, which separates it from whatever is
    // appended next.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S ", &local);
    return text;
}

// The console names the ordinary player and the ranks; any other identity by its number alone.
const char* IdentityName(int32_t level)
{
    if (level == PlayerIdentity::Ordinary)
        return "普通玩家";
    const char* rank = IdentityRankName(level);
    // A null name would be undefined for %s, so an unnamed identity prints empty brackets after
    // its number.
    return rank ? rank : "";
}

// Where a recharge came from, by its record's second value; any other is a novice card.
struct RechargeText {
    int32_t source;
    const char* text;
};
constexpr RechargeText kRechargeSources[] = {
    {51, "(大厅实物卡) "},
    {90, "(网上充值) "},
    {151, "(网上实物卡) "},
};

const char* RechargeSource(int32_t value)
{
    for (const RechargeText& source : kRechargeSources) {
        if (source.source == value)
            return source.text;
    }
    return "(新手卡) ";
}

int32_t ListCount(const GmRecordList& list)
{
    // The count comes with the record, so it is forced into range: -3 gives 0 and the loops do
    // nothing, and a count above kCapacity stops at the last entry.
    return std::clamp(list.count, 0, GmRecordList::kCapacity);
}

}  // namespace

std::string FormatGmPlayer(const RoomPlayer& p)
{
    const PlayerBaseInfo& b = p.base;
    const PlayerValue& v = p.value;
    const PlayerGameInfo& g = p.game;
    // Number and name are both printed from this one value, so they cannot disagree.
    const int32_t level = p.GetEffectiveIdentity();
    std::string out;
    // The strings made by FieldText live until the end of the whole call, so their c_str()
    // pointers stay valid while the line is formatted. The long{} casts match %ld.
    AppendLine(out, "数字账号：%ld 登录账号：%s\n", long{p.numberid}, FieldText(b.account).c_str());
    AppendLine(out, "昵称：%s 身份：%ld(%s)\n", FieldText(b.nickname).c_str(), long{level}, IdentityName(level));
    AppendLine(out, "性别：%ld, 头像 大厅:%ld 客户端:%ld\n", long{b.sex}, long{b.avatar}, long{b.clientavatar});
    AppendLine(out, "会员剩余天数：%ld 成为会员天数：%ld\n", long{b.memberleftdays}, long{b.memberdays});
    AppendLine(out, "高级会员剩余天数：%ld 成为高级会员天数：%ld\n", long{b.seniorleftdays}, long{b.seniordays});
    out += "\n";
    AppendLine(out, "金币：%ld 欢乐豆：%ld 银行：%ld\n", long{v.coin1}, long{v.coin3}, long{v.bankcoin3});
    AppendLine(out, "经验：%ld 游戏时长：%ld", long{v.experience}, long{v.gametime});
    out += "\n\n";
    AppendLine(out, "游戏积分：%ld 胜：%ld，负：%ld，和：%ld\n", long{g.score}, long{g.wins}, long{g.losses},
               long{g.draws});
    AppendLine(out, "状态：%ld，桌号：%ld，位置：%ld\n", long{g.status}, long{g.tableid}, long{g.seat});
    AppendLine(out, "游戏经验：%ld，时长：%ld 扩展：%ld / %ld / %ld\n", long{g.gameexperience}, long{g.gameduration},
               long{g.ext1}, long{g.ext2}, long{g.ext3});
    out += "\n";
    return out;
}

std::string FormatGmIdentity(const IdentityInfo& r)
{
    std::string out;
    AppendLine(out, "真实姓名：%s 身份证号：%s\n", FieldText(r.legalname).c_str(), FieldText(r.idcard).c_str());
    AppendLine(out, "手机号：%s qq号：%s email：%s\n", FieldText(r.mobile).c_str(), FieldText(r.qq).c_str(),
               FieldText(r.email).c_str());
    out += "\n";
    return out;
}

std::string FormatGmLoginRecords(const GmRecordList& list)
{
    std::string out;
    for (int32_t i = 0; i < ListCount(list); ++i) {
        const GmRecordEntry& e = list.entries[i];
        // Both times bring their own trailing space. The line is joined directly, so the helper's
        // length limit does not apply.
        out += LocalDateTime(e.valueA) + LocalDateTime(e.valueB) + FormatIpAddress(static_cast<uint32_t>(e.valueC)) +
            " " + FieldText(e.text) + "\r\n";
    }
    return out;
}

std::string FormatGmMoneyRecords(const GmRecordList& list)
{
    // Only these two kinds of list are money records; another value gives an empty text.
    if (list.value != 34 && list.value != 35)
        return "";
    std::string out;
    for (int32_t i = 0; i < ListCount(list); ++i) {
        const GmRecordEntry& e = list.entries[i];
        // The meaning of valueB depends on the list: under 34 it is the direction, where 81 is a
        // transfer out and anything else a transfer in; under 35 it is the recharge source.
        if (list.value == 34)
            out += e.valueB == 81 ? "(转出) " : "(转入) ";
        else
            out += RechargeSource(e.valueB);
        // Here valueC is the time and valueA the printed number, whereas a login record keeps its
        // address in valueC.
        out += LocalDateTime(e.valueC);
        AppendLine(out, "%ld ", long{e.valueA});
        out += FieldText(e.text) + "\r\n";
    }
    return out;
}

std::vector<SameIpEntry> BuildSameIpList(const std::map<uint64_t, RoomPlayer>& players, const GmOnlineList& list)
{
    std::vector<SameIpEntry> entries;
    std::map<uint32_t, int32_t> perAddress;
    const int32_t count = std::clamp(list.count, 0, GmOnlineList::kCapacity);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t numberid = list.entries[i][0];
        const int32_t areaid = list.entries[i][1];
        // The key has areaid in the upper 32 bits and numberid in the lower: number 5 in area 2
        // gives 8589934597. Without the unsigned casts a negative numberid would overwrite the
        // area half.
        const auto found = players.find(static_cast<uint32_t>(numberid) |
                                        (static_cast<uint64_t>(static_cast<uint32_t>(areaid)) << 32));
        // Players not in the map are neither listed nor counted, so the counts cover listed
        // entries only.
        if (found == players.end())
            continue;
        SameIpEntry entry{};
        entry.numberid = numberid;
        entry.areaid = areaid;
        entry.address = static_cast<uint32_t>(list.entries[i][2]);
        // The length is that of the source array, so the entry's nickname must be at least as
        // large.
        std::memcpy(entry.nickname, found->second.base.nickname, sizeof found->second.base.nickname);
        entry.tableid = found->second.game.tableid;
        entry.seat = found->second.game.seat;
        entries.push_back(entry);
        ++perAddress[entry.address];
    }
    // Needs a second pass, since a count is final only after the last entry. Addresses A, A, B and
    // 0 give 2, 2, 1 and -1, which puts unknown addresses at the end.
    for (SameIpEntry& entry : entries)
        entry.sameIpCount = entry.address == 0 ? -1 : perAddress[entry.address];
    // Stable, so entries equal in count and table keep the order of the online list.
    std::stable_sort(entries.begin(), entries.end(), CompareSameIp);
    return entries;
}

bool CompareSameIp(const SameIpEntry& a, const SameIpEntry& b)
{
    // Larger groups come first, then higher tables, so table -1 ends its group. Both comparisons
    // are strict, as the sort requires.
    if (a.sameIpCount != b.sameIpCount)
        return a.sameIpCount > b.sameIpCount;
    return a.tableid > b.tableid;
}

std::string FormatSameIpList(const std::vector<SameIpEntry>& entries)
{
    std::string out;
    for (const SameIpEntry& e : entries) {
        const std::string address = FormatIpAddress(e.address);
        // Table -1 prints a dash in place of table and seat; table 3, seat 1 prints 第3桌:1.
        if (e.tableid == -1)
            AppendLine(out, "(%ld@%ld) %s - %s \r\n", long{e.numberid}, long{e.areaid}, FieldText(e.nickname).c_str(),
                       address.c_str());
        else
            AppendLine(out, "(%ld@%ld) %s - 第%d桌:%ld %s \r\n", long{e.numberid}, long{e.areaid},
                       FieldText(e.nickname).c_str(), e.tableid, long{e.seat}, address.c_str());
    }
    return out;
}
