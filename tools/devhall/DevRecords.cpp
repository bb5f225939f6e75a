// The development hall's message bodies: player records, the coin account, mall items and bag.
#include "DevRecords.h"

#include <iconv.h>

namespace devhall {

namespace {

using hallsim::BodyWriter;

const char* U8(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}

// The text in another code page; "?" for each byte the target cannot take.
std::string Convert(const std::string& text, const char* to, const char* from)
{
    iconv_t convert = iconv_open(to, from);
    if (convert == reinterpret_cast<iconv_t>(-1))
        return text;
    std::string out(text.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* target = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0 && iconv(convert, &in, &inLeft, &target, &outLeft) == static_cast<size_t>(-1)) {
        if (outLeft == 0)
            break;
        *target++ = '?';  // a byte the target cannot take: skip it
        --outLeft;
        ++in;
        --inLeft;
    }
    iconv_close(convert);
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

std::string Gbk(const std::string& utf8)
{
    return Convert(utf8, "GBK//TRANSLIT", "UTF-8");
}

std::string Utf8(const std::string& gbk)
{
    return Convert(gbk, "UTF-8", "GBK");
}

// The loudspeakers, the cards and the coins of the rooms' props bar (small and large copper,
// silver, gold and diamond).
const std::vector<MallItem>& MallItems()
{
    static const std::vector<MallItem> items = {
        {1001, 100, U8(u8"小喇叭"), U8(u8"在房间里喊一句话，同房间的玩家都能看到。")},
        {1002, 1000, U8(u8"大喇叭"), U8(u8"向整个大厅喊一句话。")},
        {1004, 300, U8(u8"找人卡"), U8(u8"查找好友正在哪个房间、哪张桌子。")},
        {1005, 2000, U8(u8"改名卡"), U8(u8"修改一次昵称。")},
        {kCleanScoreCard, 500, U8(u8"清零卡"), U8(u8"在房间里使用，把井字棋输掉的局数清零。")},
        {1010, 100, U8(u8"小铜币"), U8(u8"在房间里使用，换得100欢乐豆。"), 100},
        {1011, 500, U8(u8"小银币"), U8(u8"在房间里使用，换得500欢乐豆。"), 500},
        {1012, 1000, U8(u8"小金币"), U8(u8"在房间里使用，换得1000欢乐豆。"), 1000},
        {1013, 5000, U8(u8"小钻石"), U8(u8"在房间里使用，换得5000欢乐豆。"), 5000},
        {1020, 1000, U8(u8"大铜币"), U8(u8"在房间里使用，换得1000欢乐豆。"), 1000},
        {1021, 5000, U8(u8"大银币"), U8(u8"在房间里使用，换得5000欢乐豆。"), 5000},
        {1022, 10000, U8(u8"大金币"), U8(u8"在房间里使用，换得10000欢乐豆。"), 10000},
        {1023, 50000, U8(u8"大钻石"), U8(u8"在房间里使用，换得50000欢乐豆。"), 50000},
    };
    return items;
}

const MallItem* FindMallItem(int32_t itemid)
{
    for (const MallItem& item : MallItems())
        if (item.itemid == itemid)
            return &item;
    return nullptr;
}

int32_t MemberDaysLeft(const Account& account)
{
    return account.identity >= 2 ? 365 : -1;
}

void FillRoomMember(const Account& account, hallsim::RoomMember* member)
{
    member->account = account.account;
    member->nickname = Gbk(account.nickname);
    member->sex = account.sex;
    member->avatar = account.avatar;
    member->clientavatar = account.head;
    member->identity = account.identity;
    member->memberleftdays = MemberDaysLeft(account);
    member->coin1 = account.coin1;
    member->coin2 = account.coin2;
    member->beans = account.coin3;
    member->bankcoin3 = account.bankcoin3;
    member->flowers = account.flowers;
    member->wins = account.wins;
    member->losses = account.losses;
    member->draws = account.draws;
}

std::vector<uint8_t> BaseInfoBody(int32_t areaid, const Account& account)
{
    BodyWriter out;
    // The signed-in player's own record carries the sex as a character digit, "0" or "1".
    out.I32(areaid).I32(account.numberid).Text(account.account).Text(Gbk(account.nickname)).I8('0' + account.sex);
    out.I32(account.avatar).I32(account.head).I32(account.identity).I32(0);  // figure, head picture, identity, extra
    out.I32(MemberDaysLeft(account)).I32(0).I32(-1).I32(0);  // membership days left and so far, senior: none
    return out.Data();
}

std::vector<uint8_t> PlayerValueBody(int32_t areaid, const Account& account)
{
    BodyWriter out;
    out.I32(areaid).I32(account.numberid);
    out.I32(0).I32(0).I32(account.coin1).I32(account.coin2).I32(account.coin3).I32(account.bankcoin3);
    out.I32(0).I32(account.flowers).I32(0).I32(0);  // charm, flowers, prestige, morality
    return out.Data();
}

std::vector<uint8_t> CoinAccountBody(int32_t areaid, const Account& account, const std::string& digest)
{
    BodyWriter out;
    out.I32(account.numberid).I32(areaid).Text(digest);
    out.I32(account.coin1).I32(0).I32(0);
    out.I32(account.coin2).I32(0).I32(0);
    out.I32(account.coin3).I32(0).I32(account.bankcoin3);
    out.I32(0).I32(MemberDaysLeft(account)).I32(account.identity);  // membership days, days left, identity
    return out.Data();
}

std::vector<uint8_t> ShopBatchBody(int32_t areaid, int32_t serialid, int32_t serialcnt, size_t first, size_t count)
{
    BodyWriter out;
    out.I32(serialid).I32(serialcnt).I32(static_cast<int32_t>(count));
    for (size_t i = first; i < first + count; ++i) {
        const MallItem& item = MallItems()[i];
        out.I32(item.itemid).I32(areaid).I32(item.itemid).I32(static_cast<int32_t>(i + 1)).I32(0).I32(1);
        out.I32(0);  // status: on sale
        out.Text(Gbk(item.name)).Text(Gbk(item.desc));
        out.I32(3).I32(item.price).I32(100);  // price type (beans), price, discount (none)
        out.Text("").I32(0).Text("");  // gain, action, extra
        out.I32(0).I32(0);
        out.Text(Gbk(std::string(U8(u8"购买后放入背包")))).Text("");
        out.I32(999).I32(0);  // stock, unpack
        out.Text(Gbk(item.desc)).I32(0);  // tip text, ext3
    }
    return out.Data();
}

void WriteBagProp(BodyWriter& out, int32_t areaid, int32_t numberid, const BagItem& item)
{
    out.I32(numberid).I32(areaid).I32(item.propid).I32(areaid).I32(0).I32(item.amount);
    out.I32(item.propid).I32(0).I32(0).I32(0).I32(0);  // sequence, -, give times, action, deadline
}

}  // namespace devhall
