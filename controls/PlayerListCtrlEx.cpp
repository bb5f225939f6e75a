// The room's owner-drawn player list: one RoomPlayer per row, columns and titles from server texts.
#include "PlayerListCtrlEx.h"

#include "controls/NoEraseBkgnd.h"
#include "controls/ResourceFolder.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/util/LocalPlayer.h"
#include "platform/draw/DrawingHelpers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
constexpr BYTE kModernFamily = 0x30;  // FF_MODERN
// COLORREF holds blue in the high byte and red in the low one, so 0x93E9FF below is red 0xFF,
// green 0xE9, blue 0x93, a light yellow, not a light blue.
constexpr COLORREF kBackColor = 0xF9F4F4;
constexpr COLORREF kSelectedColor = 0x93E9FF;
constexpr COLORREF kMemberColor = 0x1754FA;
constexpr COLORREF kIgnoredColor = 0xB0B0B0;
constexpr COLORREF kTextColor = 0x4D4545;
constexpr int kTextMargin = 2;  // between a cell's edges and its text

// Copies at most 51 bytes of a server's name into the 52-byte field, never splitting a GBK
// character.
void CopyName(char (&to)[52], const std::string& from)
{
    size_t n = 0;
    while (n < from.size()) {
        const size_t step = static_cast<unsigned char>(from[n]) >= 0x81 && n + 1 < from.size() ? 2 : 1;
        // One byte of the field is kept for the terminator. With 50 bytes taken, a two-byte
        // character would end at 52, past the limit of 51, so the copy stops at 50 instead of
        // keeping half of it.
        if (n + step > sizeof(to) - 1)
            break;
        n += step;
    }
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

// Splits a server text at commas and each entry at colons: "a:1:60,b:2:80" gives two entries of
// three parts. Null counts as an empty text. Entries are not checked here; the callers skip those
// with the wrong number of parts.
std::vector<std::vector<std::string>> Pieces(const char* text)
{
    std::vector<std::string> entries;
    SplitString(text ? text : "", ',', &entries);
    std::vector<std::vector<std::string>> out;
    for (const std::string& entry : entries) {
        std::vector<std::string> parts;
        SplitString(entry, ':', &parts);
        out.push_back(std::move(parts));
    }
    return out;
}

// The key of the room's player map: numberid in the low, areaid in the high 32 bits.
uint64_t PlayerKey(int32_t numberid, int32_t areaid)
{
    // Both ids go through uint32_t first. A negative numberid widened directly would fill the high
    // half with ones and hide the areaid; this way numberid -1 with areaid 2 gives
    // 0x00000002FFFFFFFF.
    return static_cast<uint32_t>(numberid) | (static_cast<uint64_t>(static_cast<uint32_t>(areaid)) << 32);
}

// Runs the work where the list lives: at once on the UI thread, else handed over and waited for.
template <class Work> auto OnUiThread(Work work) -> decltype(work())
{
    using Result = decltype(work());
    // Running at once on the UI thread also lets one operation call another, as AddOrUpdatePlayer
    // calls UpdatePlayer and InsertRow, without a second hand-off.
    if (IsUiThread())
        return work();
    // The hand-off carries its result as an LRESULT, so pointers, integers and void each need
    // their own conversion. The lambdas may capture by reference because the caller waits until
    // the work is done.
    if constexpr (std::is_pointer_v<Result>)
        return reinterpret_cast<Result>(RunOnUiThread([&] { return reinterpret_cast<LRESULT>(work()); }));
    else if constexpr (std::is_void_v<Result>)
        RunOnUiThread([&] {
            work();
            return LRESULT{0};
        });
    else
        return static_cast<Result>(RunOnUiThread([&] { return static_cast<LRESULT>(work()); }));
}
}  // namespace

CPlayerListCtrlEx::CPlayerListCtrlEx() = default;

CPlayerListCtrlEx::~CPlayerListCtrlEx()
{
    // While this object still answers WM_DESTROY (which frees the rows' records).
    DestroyWindow();
}

BOOL CPlayerListCtrlEx::Create(const RECT& rect, CWnd* parent, int, UINT id)
{
    if (!CListCtrl::Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDRAWFIXED, rect, parent, id))
        return FALSE;
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP | LVS_EX_SUBITEMIMAGES);
    // The list's own header window is taken over by m_header rather than replaced, so the list
    // keeps managing it as its header.
    if (CHeaderCtrl* header = GetHeaderCtrl())
        m_header.SubclassWindow(header->m_hWnd);
    m_images.Create(17, 16, ILC_COLOR24 | ILC_MASK, 1, 5);
    if (HBITMAP strip = LoadBitmapFile((ResourceFolder() + "playerlist.bmp").c_str(), 0)) {
        // The strip is cut into images 17 pixels wide, so icon n starts at x 17 * n, and 0xFF00FF
        // becomes transparent. The image list copies the pixels, which is why the bitmap can be
        // deleted next. Without the picture the list still works, just with no icons.
        ImageList_AddMasked(m_images, strip, 0xFF00FF);
        ::DeleteObject(strip);
    }
    SetImageList(&m_images, LVSIL_SMALL);
    SetBkColor(kBackColor);
    // The font is not set on the control here; DrawItem passes it along with each text it draws.
    m_font.CreateFont(12, 0, 0, 0, 0, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, kModernFamily, "宋体");
    // The header lays itself out again, now through the flat header.
    CRect client;
    GetClientRect(&client);
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
    return TRUE;
}

// Gives the index of an image in the icon strip, or -1 for no icon. The status is matched as a
// whole value, not bit by bit: 0x20000 gives 1, but 0x20001 gives -1.
int CPlayerListCtrlEx::StatusIcon(int32_t status)
{
    switch (status) {
    case 1:
        return 0;
    case 2:
        return 4;
    case 4:
        return 3;
    case 8:
    case 0x20000:
    case 0x30000:
        return 1;
    case 0x80000:
        return 5;
    default:
        return -1;
    }
}

int CPlayerListCtrlEx::IdentityIcon(int32_t identity)
{
    // -1 has every bit set and would otherwise pass the test for 16 and get icon 9.
    if (identity == -1)
        return -1;
    // The bits are tested from the highest down, so the highest one decides: 18 (16 + 2) gives 9,
    // not 6. CompareRows uses the result as a rank, so the order of these numbers matters beyond
    // the picture.
    if (identity & 16)
        return 9;
    if (identity & 8)
        return 8;
    if (identity & 4)
        return 7;
    if (identity & 2)
        return 6;
    return -1;
}

int CPlayerListCtrlEx::SetColumns(const char* text)
{
    return OnUiThread([&] {
        if (!text || !*text)
            return 0;
        // Parsed aside: a text without one good definition keeps the columns and definitions.
        std::vector<ColumnDef> parsed;
        for (const auto& parts : Pieces(text)) {
            // A malformed entry is skipped and the rest still count: "A:3:80,bad,B:37:60" defines
            // two columns.
            if (parts.size() != 3)
                continue;
            ColumnDef def{};
            CopyName(def.name, parts[0]);
            def.kind = std::atoi(parts[1].c_str());
            def.width = std::atoi(parts[2].c_str());
            parsed.push_back(def);
        }
        if (parsed.empty())
            return 0;
        m_columns = std::move(parsed);
        // Column 0 is deleted until none is left, as the others move down each time. The new
        // columns then go in at the index of their definition, and DrawItem and the sort rely on
        // header column i being m_columns[i]. The rows are not sorted here, but a new kind in the
        // sort column makes the next Sort a full one.
        while (GetHeaderCtrl() && GetHeaderCtrl()->GetItemCount() > 0)
            DeleteColumn(0);
        for (size_t i = 0; i < m_columns.size(); ++i)
            InsertColumn(static_cast<int>(i), m_columns[i].name, LVCFMT_LEFT, m_columns[i].width);
        return static_cast<int>(m_columns.size());
    });
}

int CPlayerListCtrlEx::SetLevelTitles(const char* text)
{
    return OnUiThread([&] {
        // Unlike SetColumns, the old table goes first, so a null or empty text leaves no titles.
        // The order of the rows does not depend on the titles, since MakeSortKey asks for its text
        // without them.
        m_titles.clear();
        for (const auto& parts : Pieces(text)) {
            if (parts.size() != 2)
                continue;
            LevelTitle title{};
            CopyName(title.title, parts[1]);
            title.threshold = std::atoi(parts[0].c_str());
            m_titles.push_back(title);
        }
        return static_cast<int>(m_titles.size());
    });
}

std::vector<RoomPlayer*>& CPlayerListCtrlEx::Rows()
{
    const int count = GetItemCount();
    // Only the counts are compared, which keeps the usual call cheap. On a difference the records
    // are read again from the item data, and the known order is dropped because rows may have come
    // in anywhere; the next Sort is then a full one.
    if (static_cast<size_t>(count) != m_rows.size()) {
        m_rows.resize(static_cast<size_t>(count));
        for (int row = 0; row < count; ++row)
            m_rows[static_cast<size_t>(row)] = reinterpret_cast<RoomPlayer*>(GetItemData(row));
        IndexRecords();
        m_orderedAs.reset();
    }
    return m_rows;
}

void CPlayerListCtrlEx::IndexRecords()
{
    m_recordOf.clear();
    m_duplicateRows = false;
    for (RoomPlayer* record : m_rows)
        if (record)
            m_duplicateRows |= !m_recordOf.emplace(PlayerKey(record->numberid, record->areaid), record).second;
}

// Works on m_rows and its index as they stand, so callers run Rows() first to bring them in line
// with the list.
RoomPlayer* CPlayerListCtrlEx::FindRecord(int numberid, int areaid)
{
    if (m_duplicateRows) {
        for (RoomPlayer* record : m_rows)
            if (record && record->numberid == numberid && record->areaid == areaid)
                return record;
        return nullptr;
    }
    const auto found = m_recordOf.find(PlayerKey(numberid, areaid));
    return found == m_recordOf.end() ? nullptr : found->second;
}

void CPlayerListCtrlEx::AddOrUpdatePlayer(const RoomPlayer* player)
{
    // Both steps run in one hand-off, so no update from another thread can add the same player
    // between the lookup and the insertion. A null player fails both steps and changes nothing.
    OnUiThread([&] {
        if (UpdatePlayer(player) == -1)
            InsertRow(player);
    });
}

// The whole list repaints (the row's place is not looked up for it), as LVM_UPDATE repaints it.
int CPlayerListCtrlEx::UpdatePlayer(const RoomPlayer* player)
{
    return OnUiThread([&] {
        Rows();
        RoomPlayer* record = player ? FindRecord(player->numberid, player->areaid) : nullptr;
        if (!record)
            return -1;
        // The row keeps its place for now, even if the new values belong elsewhere; SetRow notes
        // the record and the next Sort moves it.
        SetRow(record, player);
        Invalidate();
        return 0;
    });
}

int CPlayerListCtrlEx::InsertRow(const RoomPlayer* player)
{
    return OnUiThread([&] {
        if (!player)
            return -1;
        Rows();
        const RoomPlayer* record = AddRow(player);
        if (!record)
            return -1;
        // The search runs from the end because a new row is normally the last. Of three rows, a
        // hit on the last gives 3 - 1 = 2; a record no longer listed gives 0 - 1 = -1.
        const auto at = std::find(m_rows.rbegin(), m_rows.rend(), record);
        return static_cast<int>(m_rows.rend() - at) - 1;
    });
}

// Appends a row holding a new copy of the record (its item data from the start); null when the
// list took no row.
RoomPlayer* CPlayerListCtrlEx::AddRow(const RoomPlayer* player)
{
    auto* record = new RoomPlayer(*player);
    LVITEM item{LVIF_TEXT | LVIF_PARAM,
                GetItemCount(),
                0,
                0,
                0,
                const_cast<char*>(""),
                0,
                0,
                static_cast<LPARAM>(reinterpret_cast<uintptr_t>(record)),
                0};
    const int row = InsertItem(&item);
    // The list took no row, so nothing else holds the copy and it is freed here.
    if (row < 0) {
        delete record;
        return nullptr;
    }
    // The parent, told of the new row, may have changed the list: then its rows are read again.
    if (m_rows.size() + 1 == static_cast<size_t>(GetItemCount())) {
        m_rows.insert(m_rows.begin() + row, record);
        m_duplicateRows |= !m_recordOf.emplace(PlayerKey(player->numberid, player->areaid), record).second;
    } else {
        Rows();
    }
    // The new row stands where the list put it, not where it sorts; being in m_changed makes the
    // next Sort place it.
    m_changed.insert(record);
    return record;
}

// A record that changes may have to move when the rows are next sorted.
void CPlayerListCtrlEx::SetRow(RoomPlayer* record, const RoomPlayer* player)
{
    // An identical record stays out of m_changed, so sending the same players again does not cause
    // rows to be placed again.
    if (std::memcmp(record, player, sizeof(RoomPlayer)) == 0)
        return;
    *record = *player;
    m_changed.insert(record);
}

void CPlayerListCtrlEx::SetRowValues(RoomPlayer* record, const PlayerValue* values)
{
    if (std::memcmp(&record->value, values, sizeof(PlayerValue)) == 0)
        return;
    record->value = *values;
    m_changed.insert(record);
}

// Replaces only the value part of a listed player's record and leaves the rest as it was. Returns
// -1 for null values or a player without a row; as with UpdatePlayer, the row moves only at the
// next sort.
int CPlayerListCtrlEx::UpdatePlayerValues(int numberid, int areaid, const PlayerValue* values)
{
    return OnUiThread([&] {
        Rows();
        RoomPlayer* record = values ? FindRecord(numberid, areaid) : nullptr;
        if (!record)
            return -1;
        SetRowValues(record, values);
        Invalidate();
        return 0;
    });
}

// Returns 0 in every case, also when the player has no row, so the result does not tell whether a
// row went.
int CPlayerListCtrlEx::RemovePlayer(int numberid, int areaid)
{
    return OnUiThread([&] {
        Rows();
        RoomPlayer* record = FindRecord(numberid, areaid);
        if (!record)
            return 0;
        const auto row = static_cast<size_t>(std::find(m_rows.begin(), m_rows.end(), record) - m_rows.begin());
        // The row goes before its record is freed, so whatever the parent does on the notification
        // still finds valid item data.
        if (!DeleteItem(static_cast<int>(row)))
            return 0;
        // The parent, told of the removal, may have changed the list: then its rows are read again.
        if (m_rows.size() == static_cast<size_t>(GetItemCount()) + 1 && m_rows[row] == record) {
            m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(row));
        } else {
            m_rows.clear();
            Rows();
        }
        // If the rows read again still hold this record, the list still points to it, so it must
        // not be freed.
        if (std::find(m_rows.begin(), m_rows.end(), record) != m_rows.end())
            return 0;
        // The pointer has to leave m_changed before the delete: a later record could get the same
        // address and be taken for a changed one.
        m_changed.erase(record);
        delete record;
        // With duplicates, another row of this player may remain and must become the indexed one;
        // building the index again also clears m_duplicateRows once no duplicates are left.
        // Otherwise the player had a single entry to erase.
        if (m_duplicateRows)
            IndexRecords();
        else
            m_recordOf.erase(PlayerKey(numberid, areaid));
        return 0;
    });
}

// Compares the exact bytes of the nickname, so case matters, and returns the first match in the
// present row order, or null.
RoomPlayer* CPlayerListCtrlEx::FindPlayerByName(const char* nickname)
{
    return OnUiThread([&]() -> RoomPlayer* {
        if (!nickname)
            return nullptr;
        for (RoomPlayer* player : Rows())
            if (player && std::strcmp(player->base.nickname, nickname) == 0)
                return player;
        return nullptr;
    });
}

int CPlayerListCtrlEx::UpdatePlayers(const std::map<uint64_t, RoomPlayer>* players)
{
    return OnUiThread([&] {
        if (!players)
            return 0;
        // Only an empty map clears the list. With a map that has players, listed players missing
        // from it keep their rows.
        if (players->empty()) {
            // The records are freed while the rows still exist to be asked for them. m_rows keeps
            // null entries until the next Rows() call sees that the count has changed.
            FreeRecords();
            DeleteAllItems();
            return 0;
        }
        // Each player as AddOrUpdatePlayer takes it; the list repaints once.
        Rows();
        const size_t changed = m_changed.size();
        for (const auto& [key, player] : *players) {
            if (RoomPlayer* record = FindRecord(player.numberid, player.areaid))
                SetRow(record, &player);
            else
                AddRow(&player);
        }
        if (m_changed.size() != changed)
            Invalidate();
        // Column 1 is the one DrawItem fills with the identity icon. The direction is not reset,
        // so m_ascending applies as it stands.
        m_sortColumn = 1;
        Sort();
        return 0;
    });
}

int CPlayerListCtrlEx::SortDefault()
{
    return OnUiThread([&] {
        m_sortColumn = 1;
        Sort();
        return 0;
    });
}

CPlayerListCtrlEx::OrderState CPlayerListCtrlEx::CurrentOrderState() const
{
    const bool defined = m_sortColumn >= 0 && m_sortColumn < static_cast<int>(m_columns.size());
    const RoomPlayer self = g_localPlayer.GetSelf();
    // The relation count is included because a relation can change the order without any record
    // changing. The account is read with strnlen, as a full field may have no terminator.
    return OrderState{m_sortColumn,
                      defined ? m_columns[static_cast<size_t>(m_sortColumn)].kind : -1,
                      m_ascending,
                      g_localPlayer.GetRelationChanges(),
                      self.areaid,
                      self.numberid,
                      std::string(self.base.account, strnlen(self.base.account, sizeof self.base.account))};
}

// The rows end in the order a stable sort gives: by the comparison, rows that compare equal in
// the order they stood. Rows already in order keep it: only those changed since are placed again.
void CPlayerListCtrlEx::Sort()
{
    std::vector<RoomPlayer*>& rows = Rows();
    const OrderState state = CurrentOrderState();
    const bool inOrder = m_orderedAs && *m_orderedAs == state && !m_duplicateRows;
    // Placing single rows pays off only for few changes: of 80 rows, 10 changed ones are placed
    // singly (80 > 80 is false), while 11 lead to a full sort (88 > 80). With a valid order and no
    // changes, neither branch runs.
    if (!inOrder || m_changed.size() * 8 > rows.size())
        SortAllRows();
    else if (!m_changed.empty())
        SortChangedRows();
    m_orderedAs = state;
    m_changed.clear();
}

// Sorts row numbers instead of records, with each key made once beforehand, since making keys
// inside the comparison would repeat the text work many times. from ends up holding old row
// numbers: {2, 0, 1} puts old row 2 first.
void CPlayerListCtrlEx::SortAllRows()
{
    const std::vector<RoomPlayer*>& rows = m_rows;
    std::vector<SortKey> keys;
    keys.reserve(rows.size());
    for (const RoomPlayer* record : rows)
        keys.push_back(record ? MakeSortKey(*record) : SortKey{});
    std::vector<int> from(rows.size());
    for (size_t i = 0; i < from.size(); ++i)
        from[i] = static_cast<int>(i);
    std::stable_sort(from.begin(), from.end(), [&](int a, int b) {
        const auto i = static_cast<size_t>(a), j = static_cast<size_t>(b);
        return CompareRows(rows[i], keys[i], rows[j], keys[j]) < 0;
    });
    std::vector<RoomPlayer*> order;
    order.reserve(rows.size());
    for (int i : from)
        order.push_back(rows[static_cast<size_t>(i)]);
    PutRowsInOrder(std::move(order), std::move(from));
}

// The unchanged rows are in order; each changed one goes after every row that sorts before it
// and before every row that sorts after it, and among rows it compares equal to, by where it stood.
void CPlayerListCtrlEx::SortChangedRows()
{
    const std::vector<RoomPlayer*>& rows = m_rows;
    struct Placed {
        RoomPlayer* record;
        int stood;  // its row before the sort
        SortKey key;
    };
    // A sorted copy of the pointers, so that each row of the list can be tested by binary search.
    std::vector<const RoomPlayer*> changedRecords(m_changed.begin(), m_changed.end());
    std::sort(changedRecords.begin(), changedRecords.end());
    std::vector<int> kept;  // rows of the unchanged records, in order
    std::vector<Placed> changed;
    kept.reserve(rows.size());
    for (size_t row = 0; row < rows.size(); ++row) {
        if (std::binary_search(changedRecords.begin(), changedRecords.end(), rows[row]))
            changed.push_back(Placed{rows[row], static_cast<int>(row), MakeSortKey(*rows[row])});
        else
            kept.push_back(static_cast<int>(row));
    }
    const auto before = [&](const Placed& a, const RoomPlayer* b, const SortKey& keyB, int stoodB) {
        const int result = CompareRows(a.record, a.key, b, keyB);
        // The old row breaks ties, so no two rows count as equal and plain std::sort gives the
        // stable result: equal rows from 3 and 7 keep 3 first.
        return result < 0 || (result == 0 && a.stood < stoodB);
    };
    std::sort(changed.begin(), changed.end(),
              [&](const Placed& a, const Placed& b) { return before(a, b.record, b.key, b.stood); });
    // Where each changed row goes among the unchanged ones; their keys are made as the searches
    // reach them.
    std::unordered_map<int, SortKey> keptKeys;
    std::vector<size_t> at;
    at.reserve(changed.size());
    for (const Placed& placed : changed) {
        // Finds how many unchanged rows stay ahead of this one. Among 1000 rows a search looks at
        // about 10, so few keys are made; keptKeys saves them because the searches start from the
        // same middle rows.
        const auto found = std::partition_point(kept.begin(), kept.end(), [&](int row) {
            const RoomPlayer* record = rows[static_cast<size_t>(row)];
            auto key = keptKeys.find(row);
            if (key == keptKeys.end())
                key = keptKeys.emplace(row, MakeSortKey(*record)).first;
            return !before(placed, record, key->second, row);
        });
        at.push_back(static_cast<size_t>(found - kept.begin()));
    }
    std::vector<RoomPlayer*> order;
    std::vector<int> from;
    order.reserve(rows.size());
    from.reserve(rows.size());
    size_t next = 0;
    // Merges both lists in one pass, which works because changed is sorted and its places in at
    // never go down. i runs up to kept.size() itself so that rows belonging after the last
    // unchanged one are not lost: kept {0, 2} and old row 1 with place 2 give from {0, 2, 1}.
    for (size_t i = 0; i <= kept.size(); ++i) {
        for (; next < changed.size() && at[next] == i; ++next) {
            order.push_back(changed[next].record);
            from.push_back(changed[next].stood);
        }
        if (i < kept.size()) {
            order.push_back(rows[static_cast<size_t>(kept[i])]);
            from.push_back(kept[i]);
        }
    }
    PutRowsInOrder(std::move(order), std::move(from));
}

void CPlayerListCtrlEx::PutRowsInOrder(std::vector<RoomPlayer*> order, std::vector<int> from)
{
    // When nothing moves, the control is left alone.
    if (order == m_rows)
        return;
    ReorderItems(from);
    m_rows = std::move(order);
    // Moving rows can change which row of a duplicate player comes first. For players with one row
    // the index holds pointers, not positions, so it stays right.
    if (m_duplicateRows)
        IndexRecords();
}

CPlayerListCtrlEx::SortKey CPlayerListCtrlEx::MakeSortKey(const RoomPlayer& player) const
{
    SortKey key{g_localPlayer.IsSelf(&player), g_localPlayer.GetRelation(player.areaid, player.numberid),
                IdentityIcon(player.GetEffectiveIdentity()), std::string(), 0};
    if (m_sortColumn >= 0 && m_sortColumn < static_cast<int>(m_columns.size())) {
        const int32_t kind = m_columns[static_cast<size_t>(m_sortColumn)].kind;
        // Kind 37 needs no text, because CompareRows reads the score straight from the record.
        if (kind != 37) {
            key.text = PlayerColumnText(kind, player, nullptr);
            // atol reads leading digits and gives 0 when there are none: "12abc" counts as 12,
            // "abc" as 0.
            key.number = std::atol(key.text.c_str());
        }
    }
    return key;
}

int CPlayerListCtrlEx::CompareRows(const RoomPlayer* a, const SortKey& keyA, const RoomPlayer* b,
                                   const SortKey& keyB) const
{
    if (!a || !b || (a->numberid == b->numberid && a->areaid == b->areaid))
        return 0;
    // The signed-in player comes first, then relation 1, with relation 2 last, then the higher
    // identity icon, so 9 goes before 6 and -1 after both. These steps return directly and ignore
    // m_ascending; only the column comparison at the end is reversed by it.
    if (keyA.self != keyB.self)
        return keyA.self ? -1 : 1;
    if ((keyA.relation == 1) != (keyB.relation == 1))
        return keyA.relation == 1 ? -1 : 1;
    if ((keyA.relation == 2) != (keyB.relation == 2))
        return keyA.relation == 2 ? 1 : -1;
    if (keyA.icon != keyB.icon)
        return keyA.icon > keyB.icon ? -1 : 1;
    // A sort column without a definition compares equal.
    if (m_sortColumn < 0 || m_sortColumn >= static_cast<int>(m_columns.size()))
        return 0;
    int result = 0;
    if (m_columns[static_cast<size_t>(m_sortColumn)].kind == 37) {
        // Scores are compared, not subtracted, so far-apart values cannot overflow.
        result = a->game.score < b->game.score ? -1 : a->game.score > b->game.score ? 1 : 0;
    } else if (keyA.number != 0 && keyB.number != 0) {
        // Two non-zero numbers compare by value, so "9" goes before "10", which a comparison of
        // the texts would turn round.
        result = keyA.number < keyB.number ? -1 : keyA.number > keyB.number ? 1 : 0;
    } else {
        const int bytes = std::strcmp(keyA.text.c_str(), keyB.text.c_str());  // compares unsigned bytes
        result = bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
    }
    return m_ascending ? result : -result;
}

void CPlayerListCtrlEx::DrawItem(DRAWITEMSTRUCT* item)
{
    const auto* player = reinterpret_cast<const RoomPlayer*>(item->itemData);
    // FreeRecords sets the item data to 0, and such a row may still be asked to draw.
    if (!player)
        return;
    CDC* dc = item->hDC;
    const int32_t relation = g_localPlayer.GetRelation(player->areaid, player->numberid);
    const int32_t identity = player->GetEffectiveIdentity();
    // Identity outranks relation: a player at Member or above keeps the member colour even with
    // relation 2.
    const COLORREF textColor = identity >= PlayerIdentity::Member ? kMemberColor
        : relation == 2                                           ? kIgnoredColor
                                                                  : kTextColor;
    const COLORREF back = (item->itemState & ODS_SELECTED) ? kSelectedColor : kBackColor;
    const int columns = GetHeaderCtrl() ? GetHeaderCtrl()->GetItemCount() : 0;
    int left = item->rcItem.left;
    for (int column = 0; column < columns; ++column) {
        CRect sub;
        if (!GetSubItemRect(static_cast<int>(item->itemID), column, LVIR_BOUNDS, sub))
            continue;
        // The cell is built from the column widths, because for column 0 LVIR_BOUNDS gives the
        // bounds of the whole row. With widths 20, 20 and 100 from x 0, the cells are 0 to 20, 20
        // to 40 and 40 to 140.
        const CRect cell(left, item->rcItem.top, left + GetColumnWidth(column), item->rcItem.bottom);
        left = cell.right;
        dc->FillSolidRect(&cell, back);
        // The first two columns show icons whatever kind their definitions have; the kind of
        // column 1 still counts when the rows are sorted by it.
        if (column < 2) {
            const int icon = column == 0 ? StatusIcon(player->game.status) : IdentityIcon(identity);
            if (icon >= 0)
                m_images.Draw(dc, icon, POINT{cell.left + 1, cell.top + 3}, ILD_TRANSPARENT);
            continue;
        }
        if (column >= static_cast<int>(m_columns.size()))
            continue;
        const std::string text = PlayerColumnText(m_columns[static_cast<size_t>(column)].kind, *player, &m_titles);
        // The text keeps the cell's margin at both ends: one too long for it ends in "...", so it
        // never runs up to the next column's text.
        RECT textRect{cell.left + kTextMargin, cell.top, cell.right - kTextMargin, cell.bottom};
        DrawTextTransparent(dc, textRect, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS,
                            text.c_str(), textColor, &m_font);
    }
}

void CPlayerListCtrlEx::OnColumnClick(const NMLISTVIEW* note)
{
    m_sortColumn = note->iSubItem;
    Sort();
    // Turned round after the sort, so m_ascending holds the direction of the next sort, not the
    // one on screen. Clicking the same column twice sorts it one way, then the other.
    m_ascending = !m_ascending;
}

void CPlayerListCtrlEx::OnRightClick(const NMITEMACTIVATE* note)
{
    LVHITTESTINFO hit{note->ptAction, 0, -1, -1};
    SubItemHitTest(&hit);
    // Needs a row and a column other than the first; unlike OnRButtonUp, a click beside the rows
    // is not passed on.
    if (hit.iItem < 0 || hit.iSubItem == 0 || !m_sink)
        return;
    m_sink->OnPlayerClick(reinterpret_cast<RoomPlayer*>(GetItemData(hit.iItem)), note->ptAction.x, note->ptAction.y, 2);
}

void CPlayerListCtrlEx::OnRButtonUp(POINT point)
{
    const HWND self = m_hWnd;
    SetFocus();
    // SetFocus sends messages before it returns, and their handlers may destroy this window; the
    // handle then differs and nothing more may be asked of the list.
    if (m_hWnd != self)
        return;
    const int row = HitTest(CPoint(point));
    // A click on the empty area still reaches the sink, with a null player. The record passed for
    // a row stays owned by the list.
    if (m_sink)
        m_sink->OnPlayerClick(row >= 0 ? reinterpret_cast<RoomPlayer*>(GetItemData(row)) : nullptr, point.x, point.y,
                              2);
}

void CPlayerListCtrlEx::FreeRecords()
{
    if (!m_hWnd)
        return;
    for (int row = 0, count = GetItemCount(); row < count; ++row) {
        delete reinterpret_cast<RoomPlayer*>(GetItemData(row));
        // Clearing the item data right after the delete keeps DrawItem from reading a freed record
        // and makes a second run harmless, since deleting null does nothing.
        SetItemData(row, 0);
    }
    // The entries become null but the length stays, so m_rows still matches the list, whose rows
    // have not gone yet.
    m_rows.assign(m_rows.size(), nullptr);
    m_recordOf.clear();
    m_duplicateRows = false;
    m_changed.clear();
    m_orderedAs.reset();
}

LRESULT CPlayerListCtrlEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return NoEraseBkgnd(reinterpret_cast<CDC*>(wParam));
    case WM_RBUTTONUP:
        // Handled here alone (no default processing, so no NM_RCLICK follows): one right click
        // reaches the sink once.
        OnRButtonUp(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_DESTROY:
        // The records are freed before the base class handles the message, while the list can
        // still be asked for its item data.
        FreeRecords();
        return CListCtrl::WindowProc(message, wParam, lParam);
    default:
        return CListCtrl::WindowProc(message, wParam, lParam);
    }
}

// Takes the list's own notifications, handed back to it by the parent. TRUE marks one as handled,
// and result is filled only when the caller gave one; anything else goes to the base class.
BOOL CPlayerListCtrlEx::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == LVN_COLUMNCLICK) {
            OnColumnClick(reinterpret_cast<const NMLISTVIEW*>(lParam));
            if (result)
                *result = 0;
            return TRUE;
        }
        if (header->code == NM_RCLICK) {
            OnRightClick(reinterpret_cast<const NMITEMACTIVATE*>(lParam));
            if (result)
                *result = 0;
            return TRUE;
        }
    }
    return CListCtrl::OnChildNotify(message, wParam, lParam, result);
}
