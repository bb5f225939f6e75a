// The room's player menu as a list of entries: the server's template filtered for one target player.
#include "PlayerMenu.h"

#include <cstdio>
#include <cstring>

#include <QImage>
#include <QPainter>

#include "foundation/util/FieldText.h"
#include "controls/MenuXP.h"
#include "platform/win/ImageList.h"

namespace PlayerMenu {

namespace {

// Turns the server's comma-separated menu template into a list of entries and shows such a list as
// a popup. Build cuts the template into pieces and hands each one to FilterMenuItem, which picks
// the command tag, text and gray state from the target's and the local player's seats and status.
// Build then adds separators, gift submenus and console items around the results. Show is a
// separate step that walks the finished list through Append. Nothing is kept between calls: what
// the rules decide comes from the Context and the template.
constexpr int32_t kSeated = 2;
constexpr int32_t kReady = 4;
constexpr int32_t kPlaying = 8;
constexpr int32_t kLeftPlaying = 0x20000;

Entry Item(int command, std::string text, bool grayed = false)
{
    Entry entry;
    entry.command = command;
    entry.text = std::move(text);
    entry.grayed = grayed;
    return entry;
}

Entry Separator()
{
    Entry entry;
    entry.kind = Entry::Separator;
    return entry;
}

bool HasSeat(const RoomPlayer& player)
{
    return player.game.tableid != -1 && player.game.seat != -1;
}

// Compares the whole status value rather than testing bits, so a status of 6 (2 and 4 together)
// does not count as waiting.
bool IsWaiting(int32_t status)
{
    return status == kSeated || status == kReady;
}

// The target's table in one of the menu's formats (the table twice when asked for).
std::string TableText(const char* format, int32_t table)
{
    // A format with one "%d" uses only the first table argument, since printf-style calls ignore
    // surplus ones. This lets one call serve both kinds of format.
    char text[96];
    std::snprintf(text, sizeof text, format, table, table);
    return text;
}

// The template's text with the target's column texts for "<1>" ... "<69>" and the membership text
// for "<601>", in one pass: what a text put in says is never read as a tag.
std::string Substitute(const Context& context, const std::string& item)
{
    std::string out;
    size_t at = 0;
    while (at < item.size()) {
        const size_t open = item.find('<', at);
        if (open == std::string::npos) {
            out.append(item, at, std::string::npos);
            break;
        }
        out.append(item, at, open - at);
        const size_t close = item.find('>', open);
        // A '<' with no '>' after it gives empty digits, hence number 0, and is copied as plain
        // text below.
        const std::string digits = close == std::string::npos ? "" : item.substr(open + 1, close - open - 1);
        // A tag is a number as "%ld" writes it: no leading zero ("<07>" is text).
        const bool numeric = !digits.empty() && digits.size() <= 3 && digits[0] != '0' &&
            digits.find_first_not_of("0123456789") == std::string::npos;
        const int number = numeric ? std::atoi(digits.c_str()) : 0;
        // Without a columnText function the column tags fail this test and stay in the text as
        // they are.
        if (number >= 1 && number <= 69 && context.columnText) {
            out += context.columnText(number, context.target);
        } else if (number == 601) {
            out += context.target.IsMember() ? "会员" : "普通权限";
        } else {
            // Only the '<' is copied and the scan resumes right after it, so a tag that starts
            // later is still found. In "<<5>" the first try reads "<5", which is no number; the
            // next starts at the second '<' and yields column 5.
            out += '<';
            at = open + 1;
            continue;
        }
        at = close + 1;
    }
    return out;
}

// Every occurrence of the tag taken out of the item.
std::string WithoutTag(std::string item, const std::string& tag)
{
    for (size_t at = item.find(tag); at != std::string::npos; at = item.find(tag, at))
        item.erase(at, tag.size());
    return item;
}

// A local player without a table has tableid -1, which differs from any seated target's table, so
// the target then counts as being at another table.
bool AtAnotherTable(const Context& c)
{
    return HasSeat(c.target) && !c.targetIsSelf && c.target.game.tableid != c.self.game.tableid;
}

// The local player must be seated and waiting in both cases. A seated target must be at another
// table, waiting or looking on; an unseated one must have no table and not be playing. A target
// with a table but no seat reaches the last return and fails there on its tableid.
bool CanInvite(const Context& c)
{
    const bool selfWaiting = HasSeat(c.self) && IsWaiting(c.self.game.status);
    const int32_t status = c.target.game.status;
    if (HasSeat(c.target))
        return AtAnotherTable(c) && (IsWaiting(status) || status == kLookingOn) && selfWaiting;
    return c.target.game.tableid == -1 && !c.targetIsSelf && status != kPlaying && status != kLeftPlaying &&
        selfWaiting;
}

// The gift submenus' title by category.
const char* GiftTitle(int32_t category)
{
    switch (category) {
    case 1:
        return "赠送鲜花";
    case 2:
        return "赠送道具";
    default:
        return "赠送财神卡";
    }
}

// Lists the gifts of one category in id order, as the map keeps them. The id bounds hold the
// commands between 4124 and 4224; gift 5, for example, gets 4129. A gift priced exactly at the
// balance stays enabled. When no gift fits, the submenu is still returned, with no items.
Entry GiftSubmenu(const Context& c, int32_t category)
{
    Entry submenu = Item(0, GiftTitle(category));
    submenu.kind = Entry::Submenu;
    for (const auto& [id, gift] : c.gifts) {
        if (gift.category != category || id < 0 || id > kLastGiftId)
            continue;
        const int32_t balance = gift.currency == 2 ? c.self.value.coin2 : c.self.value.coin3;
        submenu.items.push_back(Item(kGiftCommandBase + id, FieldText(gift.name), gift.price > balance));
    }
    return submenu;
}

// The mark of a followed or shunned player: a small red tick.
HICON RelationIcon()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(200, 40, 40), 2.2));
    painter.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    // Ends painting before the image is converted, so that no painter is still active on it.
    painter.end();
    return CreateIconFromImage(image);
}

// Calls itself for a submenu's gifts, and fills the submenu before attaching it. The font is
// passed down because each submenu is a menu object of its own and has it set separately.
void Append(CMenuXP& menu, const LOGFONT& font, const Entry& entry)
{
    if (entry.kind == Entry::Separator) {
        menu.AppendSeparator();
        return;
    }
    auto* item = new CMenuXPItem;
    item->m_id = static_cast<uint32_t>(entry.command);
    item->m_separator = false;
    item->m_text = entry.text;
    if (entry.relationIcon && !entry.grayed)
        item->m_icon = RelationIcon();
    if (entry.kind == Entry::Submenu) {
        auto* submenu = new CMenuXP;
        submenu->SetMenuFont(font);
        for (const Entry& gift : entry.items)
            Append(*submenu, font, gift);
        menu.AppendPopup(0, submenu, item);
        return;
    }
    menu.AppendItem(entry.grayed ? MF_GRAYED : 0, item);
}

}  // namespace

// The tests run from top to bottom and the first tag found in the piece wins, so their order
// matters when a piece holds several. Each kNone return leaves the text untouched and tells Build
// to drop the piece. A piece with none of these tags ends as a kText item with its column tags
// filled in.
int FilterMenuItem(const Context& c, const std::string& item, std::string& text, bool& grayed)
{
    grayed = false;
    const auto has = [&item](const char* tag) { return item.find(tag) != std::string::npos; };
    // The item's own text without the tag, the target's texts put in; the default when empty.
    const auto shown = [&](const char* tag, const char* fallback) {
        // The command tag is removed before the target's texts go in. The other way round, a
        // nickname containing the same tag would lose those characters.
        text = Substitute(c, WithoutTag(item, tag));
        if (text.empty())
            text = fallback;
    };
    const int32_t status = c.target.game.status;
    const int32_t table = c.target.game.tableid;
    if (has("<99>")) {
        text.clear();
        return kSeparatorTag;
    }
    if (has("<1001>")) {
        shown("<1001>", "成为会员");
        grayed = true;
        return kBecomeMember;
    }
    if (has("<1051>")) {
        shown("<1051>", "复制数字账号");
        return kCopyNumber;
    }
    if (has("<1052>")) {
        shown("<1052>", "复制昵称");
        return kCopyNickname;
    }
    if (has("<1053>")) {
        shown("<1053>", "个人资料");
        return kProfile;
    }
    if (has("<1002>")) {
        if (c.targetIsSelf)
            return kNone;
        shown("<1002>", "悄悄话");
        grayed = true;
        return kWhisper;
    }
    if (has("<1003>")) {
        if (!HasSeat(c.target) || c.targetIsSelf || table != c.self.game.tableid)
            return kNone;
        shown("<1003>", "请他离开");
        // Only a player waiting at the table can be asked to leave it: one playing a round (or
        // looking on) stays, so the item is gray rather than a click that does nothing.
        grayed = !c.self.IsMember() || c.self.game.status == kLookingOn || !IsWaiting(status);
        return kAskToLeave;
    }
    // The two tags differ only when the target is not waiting: a waiting target gives kJoinTable
    // for either, otherwise "<1004>" gives kLookOn and "<1005>" gives plain kText. The piece's own
    // wording is not used. AtAnotherTable has already made sure of a seat, so the table number
    // shown is not -1.
    if (has("<1004>") || has("<1005>")) {
        if (!AtAnotherTable(c))
            return kNone;
        if (IsWaiting(status)) {
            text = TableText("正在第%d桌等待 （加入第%d桌游戏）", table);
            return kJoinTable;
        }
        const bool lookOn = has("<1004>");
        if (status == kLookingOn)
            text = TableText(lookOn ? "正在第%d桌旁观 （旁观第%d桌）" : "正在第%d桌旁观", table);
        else
            text = TableText(lookOn ? "正在第%d桌游戏 （旁观第%d桌）" : "正在第%d桌游戏", table);
        return lookOn ? kLookOn : kText;
    }
    if (has("<1006>")) {
        if (!CanInvite(c))
            return kNone;
        text = "邀请加入游戏";
        return kInvite;
    }
    if (has("<1007>") || has("<1008>")) {
        if (c.targetIsSelf)
            return kNone;
        const bool follow = has("<1007>");
        text = follow ? "关注" : "不受欢迎";
        return follow ? kFollow : kShun;
    }
    text = Substitute(c, item);
    return kText;
}

// The three fixed items come first whatever the template says. Their commands equal those of the
// matching tags: 1051 + 3024 = 4075, and likewise 4076 and 4077, so a copy or profile item from
// the template sends the same command.
std::vector<Entry> Build(const Context& c, const std::string& menuTemplate)
{
    std::vector<Entry> menu = {Item(kCopyNumberCommand, "复制玩家数字账号"), Item(kCopyNicknameCommand, "复制玩家昵称"),
                               Item(kProfileCommand, "玩家资料")};
    bool seatItemsStarted = false;
    size_t start = 0;
    // The template's pieces between commas; an empty template has none.
    while (!menuTemplate.empty() && start <= menuTemplate.size()) {
        // The last piece ends at the string's end, which moves start one past the size and stops
        // the loop. A template ending in a comma has one more, empty piece, because start then
        // equals the size; it becomes a kText item without text.
        size_t end = menuTemplate.find(',', start);
        if (end == std::string::npos)
            end = menuTemplate.size();
        std::string text;
        bool grayed = false;
        const int tag = FilterMenuItem(c, menuTemplate.substr(start, end - start), text, grayed);
        start = end + 1;
        if (tag == kNone)
            continue;
        if (tag == kSeparatorTag) {
            menu.push_back(Separator());
            continue;
        }
        // Puts one separator before the first item whose tag lies between 1003 and 1006; the flag
        // keeps later ones in that range from adding another.
        if (tag >= kAskToLeave && tag <= kInvite && !seatItemsStarted) {
            seatItemsStarted = true;
            menu.push_back(Separator());
        }
        // The gift submenus go directly before the follow item, and only while the local player
        // has no seat.
        if (tag == kFollow && !HasSeat(c.self))
            for (int32_t category : {1, 2, 3})
                menu.push_back(GiftSubmenu(c, category));
        // The tag becomes the command here: kFollow, 1007, is sent as 4031.
        Entry item = Item(tag + kCommandBase, text, grayed);
        item.relationIcon = (tag == kFollow && c.relation == 1) || (tag == kShun && c.relation == 2);
        menu.push_back(item);
    }
    // Added after the template's items and independent of them, so an empty template still gives
    // an administrator both consoles.
    if (c.self.GetEffectiveIdentity() >= PlayerIdentity::Administrator) {
        menu.push_back(Separator());
        menu.push_back(Item(kGmUserCommand, "网管特权-用户"));
        menu.push_back(Item(kGmSystemCommand, "网管特权-系统"));
    }
    return menu;
}

void Show(const std::vector<Entry>& entries, int x, int y, CWnd* owner)
{
    LOGFONT font{};
    font.lfHeight = 12;
    font.lfWeight = 100;
    // Character set 134 is GB2312, which suits the entries' GBK text.
    font.lfCharSet = 134;
    std::strcpy(font.lfFaceName, "宋体");
    CMenuXP menu;
    menu.SetMenuFont(font);
    for (const Entry& entry : entries)
        Append(menu, font, entry);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, owner);
}

}  // namespace PlayerMenu
