// The table window's owner-drawn player list: room players or the match ranking, sorting and the player menu.
#include "PlayerListCtrl.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>

#include "ConfigValues.h"
#include "GameHelpers.h"
#include "MainDlg.h"
#include "controls/MenuXP.h"
#include "foundation/base/Log.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/Messaging.h"
#include "platform/win/SysColors.h"

namespace {

// Shows players as rows whose item data points to a heap record owned by the list: a RankEntry in
// play mode 0, otherwise a RoomPlayer. An update compares the incoming record with the row's
// stored one, skips icons, names and numbers that have not changed, and then replaces the record.
// Room updates also drop the players who left and sort the rest. Clicks lead to sorting or to a
// menu built from the chosen record, whose kick command is posted to the table window. Init has to
// come before updates, since it sets the play mode and the columns.
constexpr BYTE kModernFamily = 0x30;  // FF_MODERN
constexpr COLORREF kRowColour = RGB(125, 125, 125);
constexpr int kTextEndMargin = 2;  // between a cell's text and its right edge
constexpr COLORREF kPlayerListCtrlKey = RGB(255, 0, 255);

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    // A text longer than 511 bytes is cut; the terminating zero still fits.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string Nickname(const char* field, size_t size)
{
    // A name that fills the whole field has no terminating zero, so the search for one stops at
    // the field's size.
    return std::string(field, strnlen(field, size));
}

bool SamePlayer(const RoomPlayer& a, const RoomPlayer& b)
{
    return a.numberid == b.numberid && a.areaid == b.areaid;
}

bool Waiting(int32_t status)
{
    // Statuses are compared as whole values, not tested as bits: 2 | 4 = 6 would count as neither.
    return status == kStatusSeated || status == kStatusReady;
}

bool Playing(int32_t status)
{
    return status == kStatusPlaying || status == kStatusPlayingToo;
}

bool HasPlace(const RoomPlayer& player)
{
    // -1 in either field means no table or no seat; 0 counts as a real number.
    return player.game.tableid != -1 && player.game.seat != -1;
}

// The two game counts in the order the menu shows them (in the record the second comes first).
int32_t FirstCount(const RoomPlayer& player)
{
    return player.game.gameduration;
}
int32_t SecondCount(const RoomPlayer& player)
{
    return player.game.gameexperience;
}

int Ordered(int64_t a, int64_t b, bool ascending)
{
    const int result = a < b ? -1 : a > b ? 1 : 0;
    // The result is only -1, 0 or 1, so reversing it cannot overflow, and a large difference is
    // not cut down to int as a subtraction would be.
    return ascending ? result : -result;
}

// Runs the work where the list lives: at once on the UI thread, else handed over and waited for.
template <class Work> void OnUiThread(Work work)
{
    if (IsUiThread())
        work();
    else
        RunOnUiThread([&] {
            // The work is captured by reference, which holds only because the calling thread waits
            // until it has run.
            work();
            return LRESULT{0};
        });
}

}  // namespace

uint64_t PlayerKey(int32_t numberid, int32_t areaid)
{
    // Both ids become unsigned before they are joined; a negative numberid would otherwise be
    // sign-extended over the areaid half. Numberid 5 with areaid 2 gives 0x0000000200000005.
    return (static_cast<uint64_t>(static_cast<uint32_t>(areaid)) << 32) | static_cast<uint32_t>(numberid);
}

int RoomStatusIcon(int32_t status)
{
    switch (status) {
    case kStatusStanding:
        // DrawItem draws only indexes above 0, so a standing player shows no picture, just as with
        // -1.
        return 0;
    case kStatusSeated:
        return 4;
    case kStatusReady:
        return 3;
    case kStatusPlaying:
    case kStatusPlayingToo:
        return 1;
    case kStatusWatching:
        return 5;
    default:
        return -1;
    }
}

int MatchStatusIcon(int32_t status)
{
    return status == 1 ? 10 : status == 2 ? 11 : 0;
}

std::vector<PlayerColumn> ParsePlayerColumns(const std::string& list)
{
    std::vector<PlayerColumn> columns;
    std::vector<std::string> entries;
    // For example "80,Name,1'60,Beans,3" gives two columns: width 80 with type 1, and width 60
    // with type 3.
    SplitByChar(list, '\'', &entries);
    for (const std::string& entry : entries) {
        std::vector<std::string> pieces;
        if (SplitByChar(entry, ',', &pieces) != 3)
            continue;
        // atoi gives 0 for a piece that does not start with a number; type 0 matches no case in
        // SetPlayerOnItem, so such a column stays empty.
        columns.push_back({std::atoi(pieces[0].c_str()), pieces[1], std::atoi(pieces[2].c_str())});
    }
    return columns;
}

std::vector<PlayerMenuItem> BuildPlayerMenu(const RoomPlayer& p, const RoomPlayer& l, int32_t matchid)
{
    std::vector<PlayerMenuItem> menu;
    const std::string nick = Nickname(p.base.nickname, sizeof p.base.nickname);
    const bool member = p.IsMember();
    menu.push_back({kMenuPlayerName,
                    Format(member ? "%s[数字ID：%d]，会员" : "%s[数字ID：%d]，普通权限", nick.c_str(), p.numberid)});
    menu.push_back({kMenuBeans, Format("欢乐豆：%d", p.value.coin3)});
    menu.push_back(
        {kMenuScore,
         Format("积分：%d，赢：%d，输：%d，和：%d", p.game.score, p.game.wins, p.game.losses, p.game.draws)});
    // Only these two match ids have a counts line, each with its own wording; for other ids the
    // item is left out.
    if (matchid == 20022)
        menu.push_back({kMenuCounts, Format("锅数：%d，大端锅：%d", FirstCount(p), SecondCount(p))});
    else if (matchid == 20021)
        menu.push_back({kMenuCounts, Format("盘数：%d，双下：%d", FirstCount(p), SecondCount(p))});
    // Widened to 64 bits before adding, so three large counts cannot overflow. Draws count as
    // games but not as wins: 3 wins, 1 loss and 1 draw give 300 / 5 = 60.00, and no games at all
    // give 100.
    const int64_t games = int64_t{p.game.wins} + p.game.losses + p.game.draws;
    const double rate = games == 0 ? 100.0 : static_cast<double>(p.game.wins) * 100.0 / static_cast<double>(games);
    menu.push_back({kMenuRates, Format("网速：0，胜率：%5.2f%%，断线率：0%%", rate)});
    menu.push_back({0, "", false, true});

    const bool self = SamePlayer(p, l);
    menu.push_back({self ? 0u : static_cast<UINT>(kMenuWhisper), "密语", true});
    // Shared by the three invite items below: the local player must hold a table and a seat and be
    // seated or ready, not playing or watching.
    const bool localMayInvite = HasPlace(l) && Waiting(l.game.status);
    if (!HasPlace(p) && !self && localMayInvite && !Playing(p.game.status))
        menu.push_back({kMenuInvite, "邀请加入游戏"});
    // Without the test for -1, two players who both have no table would count as sharing one.
    const bool sameTable = p.game.tableid != -1 && p.game.tableid == l.game.tableid;
    if (sameTable && !self) {
        // At a shared table the item is shown but grayed unless the local player is a member who
        // is not watching and the chosen player is seated or ready, so nobody can be removed from
        // a running game through it.
        const bool mayKick = l.IsMember() && l.game.status != kStatusWatching && Waiting(p.game.status);
        menu.push_back({kMenuKick, "请他离开", !mayKick});
    }
    // The local player may be at another table or at none. With p ready at table 3 and l seated at
    // table 5, the menu gets the waiting item and an invitation; with p playing there, only the
    // playing item.
    if (p.game.tableid != -1 && !sameTable) {
        const int32_t table = p.game.tableid;
        if (Waiting(p.game.status)) {
            menu.push_back({kMenuWaitingAt, Format("正在第%d桌等待 （加入第%d桌游戏）", table, table)});
            if (localMayInvite)
                menu.push_back({kMenuInviteWaiting, "邀请加入游戏"});
        } else if (p.game.status == kStatusWatching) {
            menu.push_back({kMenuWatchingAt, Format("正在第%d桌旁观 （旁观第%d桌）", table, table)});
            if (localMayInvite)
                menu.push_back({kMenuInviteWatching, "邀请加入游戏"});
        } else {
            menu.push_back({kMenuPlayingAt, Format("正在第%d桌游戏 （旁观第%d桌）", table, table)});
        }
    }
    return menu;
}

int ComparePlayers(const RoomPlayer* a, const RoomPlayer* b, const RoomPlayer& local, int column, bool ascending)
{
    // A row without a record and a row compared with itself both count as equal, before any field
    // is read.
    if (!a || !b || SamePlayer(*a, *b))
        return 0;
    if (SamePlayer(*a, local))
        return -1;
    if (SamePlayer(*b, local))
        return 1;
    // The column is the position in the list, not the type given in the column list: cases 1 to 3
    // compare nickname, beans and second count whatever the headings are.
    switch (column) {
    case 0: {
        const bool watchA = a->game.status == kStatusWatching, watchB = b->game.status == kStatusWatching;
        // This result does not pass through Ordered, so watchers stay below the others in both
        // directions. With ascending false, players at seats 1 and 3 and a watcher at seat 2 come
        // out as 3, 1, watcher.
        if (watchA != watchB)
            return watchA ? 1 : -1;
        return Ordered(a->game.seat, b->game.seat, ascending);
    }
    case 1: {
        // strcmp compares the bytes as unsigned values, so GBK texts follow ASCII ones.
        const int bytes = std::strcmp(Nickname(a->base.nickname, sizeof a->base.nickname).c_str(),
                                      Nickname(b->base.nickname, sizeof b->base.nickname).c_str());
        // Only the sign of strcmp's result is defined, so it is compared with 0 instead of being
        // used as a size.
        return Ordered(bytes, 0, ascending);
    }
    case 2:
        return Ordered(a->value.coin3, b->value.coin3, ascending);
    case 3:
        return Ordered(SecondCount(*a), SecondCount(*b), ascending);
    default:
        // Further columns have no order of their own: apart from the local player's, their rows
        // count as equal.
        return 0;
    }
}

CPlayerListCtrl::CPlayerListCtrl() = default;

CPlayerListCtrl::~CPlayerListCtrl()
{
    LogFormat(LOG_INFO, "CPlayerListCtrlEx::~CPlayerListCtrlEx() delete m_players.size = %d",
              static_cast<int>(m_players.size()));
    // The records are freed while the window and its rows still exist, because DeleteRow reaches
    // them through the item data. The WM_DESTROY that follows then finds an empty list.
    DeleteAllRows();
    DestroyWindow();
}

BOOL CPlayerListCtrl::Create(const RECT& rect, CWnd* parent, UINT id)
{
    if (!CListCtrl::Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDRAWFIXED, rect, parent, id))
        return FALSE;
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_DOUBLEBUFFER | LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
    SetBkColor(kRowColour);
    // The report view brings its own header control, so that one is subclassed to get the flat
    // look instead of a second one being created.
    if (CHeaderCtrl* header = GetHeaderCtrl())
        m_header.SubclassWindow(header->m_hWnd);
    return TRUE;
}

// The play mode decides which type the item data of the rows points to, so it must be set before
// there are rows; changing it later would have them read and freed as the wrong type. A second
// call would append the columns and their types again.
void CPlayerListCtrl::Init(const std::string& columns, CWnd* table, int playmode, int32_t matchid)
{
    m_maindlg = table;
    // A null table is logged but does not stop the setup; the list still shows players, and OnKick
    // then does nothing.
    if (!m_maindlg)
        LogFormat(LOG_ERROR, "CPlayerListCtrl::Init() 初始化m_maindlg指针为空!");
    m_playmode = playmode;
    m_matchid = matchid;

    m_images.Create(17, 16, ILC_COLOR32 | ILC_MASK, 2, 2);
    // Without a bitmap the image list stays empty and the rows show only their texts. Pixels in
    // the key colour become transparent.
    if (HBITMAP strip = LoadSkinBitmap(m_skinfolder, "playerlist.bmp")) {
        CBitmap bitmap;
        bitmap.Attach(strip);
        m_images.Add(&bitmap, kPlayerListCtrlKey);
    }
    SetImageList(&m_images, LVSIL_SMALL);

    // Column 0 holds the status icon and has neither a heading nor a type, which is why
    // m_columnTypes[i] belongs to column i + 1.
    InsertColumn(0, "", LVCFMT_LEFT, 20);
    int index = 1;
    for (const PlayerColumn& column : ParsePlayerColumns(columns)) {
        InsertColumn(index++, column.heading.c_str(), LVCFMT_LEFT, column.width);
        m_columnTypes.push_back(column.type);
    }
    m_font.CreateFont(12, 0, 0, 0, 0, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, kModernFamily, "宋体");
    SetFont(&m_font);
}

// Null in a match, so that a RankEntry is never read as a player, and also for a newly inserted
// row whose item data is still 0. Callers take null as "no record yet".
const RoomPlayer* CPlayerListCtrl::Player(int row) const
{
    return m_playmode == 0 ? nullptr : reinterpret_cast<const RoomPlayer*>(GetItemData(row));
}

const RankEntry* CPlayerListCtrl::Entry(int row) const
{
    return m_playmode == 0 ? reinterpret_cast<const RankEntry*>(GetItemData(row)) : nullptr;
}

// Sorting moves the rows and m_players holds no row numbers, so the rows themselves are searched.
// In a match Player gives null for each row and the result is -1.
int CPlayerListCtrl::FindRow(int32_t numberid, int32_t areaid) const
{
    for (int row = 0, count = GetItemCount(); row < count; ++row)
        if (const RoomPlayer* player = Player(row); player && player->numberid == numberid && player->areaid == areaid)
            return row;
    return -1;
}

// Deletes the row and frees its record.
void CPlayerListCtrl::DeleteRow(int row)
{
    // Read before DeleteItem, because afterwards this number belongs to the next row or to none.
    const uintptr_t data = GetItemData(row);
    DeleteItem(row);
    if (m_playmode == 0) {
        delete reinterpret_cast<RankEntry*>(data);
        return;
    }
    auto* player = reinterpret_cast<RoomPlayer*>(data);
    if (!player)
        return;
    // The menu may have been opened on this record; clearing the pointer keeps a later OnKick from
    // reading freed memory.
    if (player == m_chosen)
        m_chosen = nullptr;
    m_players.erase(PlayerKey(player->numberid, player->areaid));
    delete player;
}

void CPlayerListCtrl::DeleteAllRows()
{
    // Without a window there are no rows to read; WM_DESTROY has already freed the records by
    // then.
    if (!m_hWnd)
        return;
    while (GetItemCount() > 0)
        DeleteRow(GetItemCount() - 1);
}

void CPlayerListCtrl::SetCell(int column, int row, const std::string& text)
{
    SetItemText(row, column, text.c_str());
}

bool CPlayerListCtrl::SetPlayerOnItem(int row, const RoomPlayer* player, const RankEntry* entry)
{
    const bool match = m_playmode == 0;
    // Rank 0 here, and areaid 0 below, mark a record as empty; it is refused before a cell is
    // touched.
    if (match && (!entry || entry->rank == 0)) {
        LogFormat(LOG_ERROR, "CPlayerListCtrl::SetPlayerOnItem()... 比赛模式下，传入玩家参数无效!");
        return false;
    }
    if (!match && (!player || player->areaid == 0)) {
        LogFormat(LOG_ERROR, "CPlayerListCtrl::SetPlayerOnItem()... 房间或自由场模式下，传入玩家参数无效!");
        return false;
    }
    // The row must still hold its old record at this point. UpdateRow and SetMatchRow therefore
    // replace it only after this call; the other way round, old and new would be equal and the
    // changed cells would keep their old text.
    const RoomPlayer* oldPlayer = Player(row);
    const RankEntry* oldEntry = Entry(row);
    const bool fresh = match ? oldEntry == nullptr : oldPlayer == nullptr;

    const int32_t status = match ? entry->status : player->game.status;
    const int32_t oldStatus = fresh ? 0 : match ? oldEntry->status : oldPlayer->game.status;
    if (fresh || status != oldStatus) {
        LVITEM item{};
        // The mask names only the image, so the row's text and item data are left alone; the
        // zeroed iSubItem puts the icon in column 0.
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        item.iImage = match ? MatchStatusIcon(status) : RoomStatusIcon(status);
        SetItem(&item);
    }

    // A text to set, or none to leave the cell as it is.
    auto number = [&](int32_t value, int32_t old) -> std::optional<std::string> {
        // A new row passes 0 as the old value, so fresh has to be tested too: a new player with 0
        // beans would otherwise seem unchanged and get an empty cell.
        if (fresh || value != old)
            return Format("%d", value);
        return std::nullopt;
    };
    for (size_t i = 0; i < m_columnTypes.size(); ++i) {
        const int column = static_cast<int>(i) + 1;
        std::optional<std::string> text;
        // Types 2 and 4 are filled only in a match, types 3 and 5 only outside one; in the other
        // mode text stays unset and the cell is not written.
        switch (m_columnTypes[i]) {
        case 1: {
            const std::string nick = match ? Nickname(entry->name, sizeof entry->name)
                                           : Nickname(player->base.nickname, sizeof player->base.nickname);
            const std::string old = fresh ? std::string()
                : match                   ? Nickname(oldEntry->name, sizeof oldEntry->name)
                                          : Nickname(oldPlayer->base.nickname, sizeof oldPlayer->base.nickname);
            if (fresh || nick != old)
                text = nick;
            break;
        }
        case 2:
            if (match)
                text = number(entry->rank, fresh ? 0 : oldEntry->rank);
            break;
        case 3:
            if (!match)
                text = number(player->value.coin3, fresh ? 0 : oldPlayer->value.coin3);
            break;
        case 4:
            if (match)
                text = number(entry->value4, fresh ? 0 : oldEntry->value4);
            break;
        case 5:
            if (!match)
                text = number(SecondCount(*player), fresh ? 0 : SecondCount(*oldPlayer));
            break;
        case 6:
            // Written on each call without comparing, because the name comes from another player's
            // record and can change while this one does not. The empty text also clears the cell
            // once the player stops watching.
            text = std::string();
            if (!match && player->game.status == kStatusWatching) {
                const RoomPlayer owner = FindSeatedPlayer(player->game.seat);
                text = Nickname(owner.base.nickname, sizeof owner.base.nickname);
            }
            break;
        default:
            break;
        }
        if (text)
            SetCell(column, row, *text);
    }
    return true;
}

RoomPlayer CPlayerListCtrl::FindSeatedPlayer(int32_t seat) const
{
    for (const auto& [key, player] : m_allPlayers)
        if (player.game.seat == seat && player.game.status != kStatusWatching)
            return player;
    return RoomPlayer();
}

void CPlayerListCtrl::RemovePlayer(int32_t numberid, int32_t areaid)
{
    const int row = FindRow(numberid, areaid);
    if (row >= 0)
        DeleteRow(row);
}

void CPlayerListCtrl::UpdateRow(int row, const RoomPlayer& player)
{
    SetPlayerOnItem(row, &player, nullptr);
    // An existing record is overwritten in place, so the item data, m_players and m_chosen go on
    // pointing to a valid address.
    if (auto* record = const_cast<RoomPlayer*>(Player(row))) {
        *record = player;
        return;
    }
    auto* record = new RoomPlayer(player);
    // The map and the item data share this one pointer; DeleteRow removes both and frees the
    // record once.
    m_players[PlayerKey(player.numberid, player.areaid)] = record;
    SetItemData(row, reinterpret_cast<uintptr_t>(record));
}

void CPlayerListCtrl::UpdatePlayers(const std::map<uint64_t, RoomPlayer>& players)
{
    OnUiThread([&] {
        // Room updates before the list knows room play (play mode 1 is never initialised) show nothing.
        if (m_playmode == 0)
            return;
        if (players.empty()) {
            DeleteAllRows();
            return;
        }
        // Starts with the keys on display, loses those found in the update and so ends with the
        // players who left. With 1, 2, 3 shown and an update of 2, 3, 4, key 1 remains and is
        // removed, and 4 later gets a new row.
        std::set<uint64_t> shown;
        for (const auto& [key, record] : m_players)
            shown.insert(key);
        // Stored before a row is written, since SetPlayerOnItem looks up the player at a watched
        // seat here, and that player may not have a row yet.
        m_allPlayers = players;
        for (const auto& [key, player] : players)
            shown.erase(PlayerKey(player.numberid, player.areaid));
        // The loop runs over copied keys because RemovePlayer erases from m_players, which would
        // invalidate an iterator walking that map.
        for (uint64_t key : shown)
            if (auto it = m_players.find(key); it != m_players.end())
                RemovePlayer(it->second->numberid, it->second->areaid);
        for (const auto& [key, player] : players) {
            int row = FindRow(player.numberid, player.areaid);
            if (row < 0)
                row = InsertItem(GetItemCount(), "");
            // A failed insert gives a negative row, and the player is then left out of the
            // display.
            if (row >= 0)
                UpdateRow(row, player);
        }
        // Each update returns to the order of column 0, but keeps the direction left by the last
        // header click.
        m_sortColumn = 0;
        Sort();
    });
}

void CPlayerListCtrl::SetMatchRow(int row, const RankEntry& entry)
{
    SetPlayerOnItem(row, nullptr, &entry);
    // The cells are written by now, so the old entry is no longer needed for comparing. For a new
    // row this is null, and deleting null does nothing.
    delete Entry(row);
    SetItemData(row, reinterpret_cast<uintptr_t>(new RankEntry(entry)));
}

void CPlayerListCtrl::LogMatchRows(const char* format) const
{
    for (int row = 0, count = GetItemCount(); row < count; ++row)
        if (const RankEntry* entry = Entry(row))
            LogFormat(LOG_DEBUG, format, entry->rank, Nickname(entry->name, sizeof entry->name).c_str());
}

void CPlayerListCtrl::SetPlayerMatchList(const RankEntry* entries, int count)
{
    OnUiThread([&] {
        // Ranking rows belong to a match only; in room play the rows hold players.
        if (m_playmode != 0)
            return;
        LogMatchRows("CPlayerListCtrl::SetPlayerMatchList【Set前ItemData】rank:%d, nick:%s");
        for (int i = 0; i < count; ++i) {
            const RankEntry entry = entries[i];
            // Entry i goes into row i, so the caller's order is the order shown; ranking rows are
            // not sorted.
            int row = i;
            if (row >= GetItemCount())
                row = InsertItem(GetItemCount(), "");
            if (row >= 0)
                SetMatchRow(row, entry);
        }
        // The surplus row is deleted at the same index each time, as the next one moves up into
        // it: with 5 rows and a count of 3, row 3 is deleted twice. A count of 0 empties the list;
        // a negative one changes nothing.
        while (GetItemCount() > count && count >= 0) {
            if (const RankEntry* entry = Entry(count))
                LogFormat(LOG_DEBUG, "CPlayerListCtrl::SetPlayerMatchList【DeleteItem(cnt)】rank:%d, nick:%s",
                          entry->rank, Nickname(entry->name, sizeof entry->name).c_str());
            DeleteRow(count);
        }
        LogMatchRows("CPlayerListCtrl::SetPlayerMatchList【Set后ItemData】rank:%d, nick:%s");
    });
}

int CPlayerListCtrl::CALLBACK_Compare(LPARAM a, LPARAM b, LPARAM list)
{
    return reinterpret_cast<const CPlayerListCtrl*>(list)->CompareRows(a, b);
}

int CPlayerListCtrl::CompareRows(LPARAM a, LPARAM b) const
{
    return ComparePlayers(reinterpret_cast<const RoomPlayer*>(a), reinterpret_cast<const RoomPlayer*>(b), g_my,
                          m_sortColumn, m_ascending);
}

// The comparison casts the item data to RoomPlayer, so this must not run in a match; both callers
// return early in play mode 0.
void CPlayerListCtrl::Sort()
{
    SortItems(&CPlayerListCtrl::CALLBACK_Compare, reinterpret_cast<uintptr_t>(this));
}

void CPlayerListCtrl::OnColumnClick(int column)
{
    if (m_playmode == 0)
        return;
    m_sortColumn = column;
    Sort();
    // Flipped after sorting, so the flag holds the direction of the next sort. It is shared by all
    // columns: a first click on column 2 sorts ascending, and a click on column 3 after it sorts
    // descending.
    m_ascending = !m_ascending;
}

void CPlayerListCtrl::OnRightClick(POINT point)
{
    if (m_playmode == 0)
        return;
    LVHITTESTINFO hit{point, 0, -1, -1};
    SubItemHitTest(&hit);
    // A click outside the rows gives -1, and one on the icon column gives subitem 0; neither opens
    // the menu.
    if (hit.iItem < 0 || hit.iSubItem <= 0)
        return;
    // Converted only after the hit test, which needs client coordinates, while the menu is placed
    // in screen coordinates.
    ClientToScreen(&point);
    ShowPlayerMenu(Player(hit.iItem), point.x, point.y);
}

void CPlayerListCtrl::ShowPlayerMenu(const RoomPlayer* record, int x, int y)
{
    if (m_playmode == 0 || !record)
        return;
    // Set before the menu opens, because OnKick finds its player here when the command arrives.
    // The menu items hold copies of the texts, so they do not depend on the record afterwards.
    m_chosen = record;
    TrackMenu(BuildPlayerMenu(*record, g_my, m_matchid), x, y);
}

void CPlayerListCtrl::TrackMenu(const std::vector<PlayerMenuItem>& items, int x, int y)
{
    CMenuXP menu;
    menu.m_style = 2;
    menu.m_backColour = RGB(224, 224, 224);
    menu.m_textColour = RGB(54, 54, 54);
    menu.m_iconColumnColour = RGB(189, 189, 189);
    menu.m_selectionStart = RGB(82, 82, 82);
    menu.m_selectionEnd = RGB(192, 192, 192);
    menu.m_selectionBorder = 0x96848484u;  // RGB(132, 132, 132) at alpha 150
    for (const PlayerMenuItem& entry : items) {
        if (entry.separator) {
            menu.AppendSeparator();
            continue;
        }
        auto* item = new CMenuXPItem;
        item->m_id = entry.id;
        item->m_separator = false;
        item->m_text = entry.text;
        menu.AppendItem(MF_STRING | (entry.grayed ? MF_GRAYED : 0), item);
    }
    menu.TrackPopupMenu(TPM_LEFTALIGN, x, y, this);
}

void CPlayerListCtrl::OnKick()
{
    LogFormat(LOG_DEBUG, "CPlayerListCtrlEx::OnKick() 踢人");
    if (!m_chosen || !m_maindlg)
        return;
    // The message is posted, so OnKick returns before the table window reads the block; a local
    // array would be gone by then. The values are copied from the record, which may be freed
    // meanwhile, but the list itself must still exist when the message is handled.
    m_kick[0] = m_chosen->game.matchid;
    m_kick[1] = m_chosen->game.tableid;
    m_kick[2] = m_chosen->game.seat;
    const BOOL sent = m_maindlg->PostMessage(WM_TABLE_KICK, reinterpret_cast<WPARAM>(m_kick), 0);
    // A post fails only when the table window is gone: the system's code for an invalid window.
    LogFormat(LOG_DEBUG, "CPlayerListCtrlEx::OnKick() 发送踢人消息成功 sucess = %d, code = %d, m_maindlg = %p", sent,
              sent ? 0 : 1400, static_cast<void*>(m_maindlg));
}

void CPlayerListCtrl::DrawItem(DRAWITEMSTRUCT* item)
{
    CDC* dc = item->hDC;
    const int row = static_cast<int>(item->itemID);
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const COLORREF back = selected ? GetSysColor(COLOR_HIGHLIGHT) : kRowColour;
    const COLORREF fore = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0);
    // Without a header the count is 0 and nothing is drawn.
    const int columns = GetHeaderCtrl() ? GetHeaderCtrl()->GetItemCount() : 0;
    int left = item->rcItem.left;
    for (int column = 0; column < columns; ++column) {
        const CRect cell(left, item->rcItem.top, left + GetColumnWidth(column), item->rcItem.bottom);
        left = cell.right;
        // The background goes first, since the icon and the text are both drawn transparently over
        // it.
        dc->FillSolidRect(&cell, back);
        LVITEM info{};
        info.mask = LVIF_IMAGE;
        info.iItem = row;
        info.iSubItem = column;
        if (GetItem(&info) && info.iImage > 0)
            m_images.Draw(dc, info.iImage, POINT{cell.left + 1, cell.top}, ILD_TRANSPARENT);
        const std::string text = GetItemText(row, column);
        // A text too long for its cell ends in "..." short of the cell's edge, never running up to
        // the next column's text.
        const CRect textRect(cell.left, cell.top, cell.right - kTextEndMargin, cell.bottom);
        if (!text.empty())
            DrawTextTransparent(dc, textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, text.c_str(),
                                fore, &m_font);
    }
}

LRESULT CPlayerListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: {
        CRect client;
        GetClientRect(&client);
        reinterpret_cast<CDC*>(wParam)->FillSolidRect(&client, kRowColour);
        // A nonzero result tells the system that the background is done, so it is not erased again
        // in another colour.
        return TRUE;
    }
    case WM_SIZE:
        ShowScrollBar(SB_HORZ, FALSE);
        return CListCtrl::WindowProc(message, wParam, lParam);
    case WM_COMMAND:
        // Only the kick has an action; the whisper item is always grayed, the others only inform.
        if (LOWORD(wParam) == kMenuKick) {
            OnKick();
            return 0;
        }
        return CListCtrl::WindowProc(message, wParam, lParam);
    case WM_DESTROY:
        // The base class comes second: once the rows are gone, so are the only pointers to the
        // ranking entries, and they would leak.
        DeleteAllRows();
        return CListCtrl::WindowProc(message, wParam, lParam);
    default:
        return CListCtrl::WindowProc(message, wParam, lParam);
    }
}

BOOL CPlayerListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The notifications that the list sends to its parent are reflected back here, which lets it
    // handle its own header and right clicks.
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == LVN_COLUMNCLICK) {
            OnColumnClick(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
            // The caller may pass no result; returning TRUE marks the notification as handled
            // either way.
            if (result)
                *result = 0;
            return TRUE;
        }
        if (header->code == NM_RCLICK) {
            OnRightClick(reinterpret_cast<const NMITEMACTIVATE*>(lParam)->ptAction);
            if (result)
                *result = 0;
            return TRUE;
        }
    }
    return CListCtrl::OnChildNotify(message, wParam, lParam, result);
}
