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
constexpr COLORREF kBackColor = 0xF9F4F4;
constexpr COLORREF kSelectedColor = 0x93E9FF;
constexpr COLORREF kMemberColor = 0x1754FA;
constexpr COLORREF kIgnoredColor = 0xB0B0B0;
constexpr COLORREF kTextColor = 0x4D4545;

// Copies at most 51 bytes of a server's name into the 52-byte field, never splitting a GBK
// character.
void CopyName(char (&to)[52], const std::string& from)
{
    size_t n = 0;
    while (n < from.size()) {
        const size_t step = static_cast<unsigned char>(from[n]) >= 0x81 && n + 1 < from.size() ? 2 : 1;
        if (n + step > sizeof(to) - 1)
            break;
        n += step;
    }
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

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
    return static_cast<uint32_t>(numberid) | (static_cast<uint64_t>(static_cast<uint32_t>(areaid)) << 32);
}

// Runs the work where the list lives: at once on the UI thread, else handed over and waited for.
template <class Work>
auto OnUiThread(Work work) -> decltype(work())
{
    using Result = decltype(work());
    if (IsUiThread())
        return work();
    if constexpr (std::is_pointer_v<Result>)
        return reinterpret_cast<Result>(RunOnUiThread([&] { return reinterpret_cast<LRESULT>(work()); }));
    else if constexpr (std::is_void_v<Result>)
        RunOnUiThread([&] { work(); return LRESULT{0}; });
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
    if (CHeaderCtrl* header = GetHeaderCtrl())
        m_header.SubclassWindow(header->m_hWnd);
    m_images.Create(17, 16, ILC_COLOR24 | ILC_MASK, 1, 5);
    if (HBITMAP strip = LoadBitmapFile((ResourceFolder() + "playerlist.bmp").c_str(), 0)) {
        ImageList_AddMasked(m_images, strip, 0xFF00FF);
        ::DeleteObject(strip);
    }
    SetImageList(&m_images, LVSIL_SMALL);
    SetBkColor(kBackColor);
    m_font.CreateFont(12, 0, 0, 0, 0, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, kModernFamily, "宋体");
    // The header lays itself out again, now through the flat header.
    CRect client;
    GetClientRect(&client);
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
    return TRUE;
}

int CPlayerListCtrlEx::StatusIcon(int32_t status)
{
    switch (status) {
    case 1: return 0;
    case 2: return 4;
    case 4: return 3;
    case 8:
    case 0x20000:
    case 0x30000: return 1;
    case 0x80000: return 5;
    default: return -1;
    }
}

int CPlayerListCtrlEx::IdentityIcon(int32_t identity)
{
    if (identity == -1)
        return -1;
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

RoomPlayer* CPlayerListCtrlEx::Record(int row) const
{
    return reinterpret_cast<RoomPlayer*>(GetItemData(row));
}

int CPlayerListCtrlEx::FindRow(int numberid, int areaid)
{
    if (!m_rowsIndexed)
        IndexRows();
    const auto found = m_rowOfPlayer.find(PlayerKey(numberid, areaid));
    return found == m_rowOfPlayer.end() ? -1 : found->second;
}

void CPlayerListCtrlEx::IndexRows()
{
    m_rowOfPlayer.clear();
    m_duplicateRows = false;
    for (int row = 0, count = GetItemCount(); row < count; ++row)
        if (const RoomPlayer* player = Record(row))
            m_duplicateRows |= !m_rowOfPlayer.emplace(PlayerKey(player->numberid, player->areaid), row).second;
    m_rowsIndexed = true;
}

// The rows after the removed one move up by one.
void CPlayerListCtrlEx::ForgetRow(int row, uint64_t key)
{
    if (!m_rowsIndexed)
        return;
    if (m_duplicateRows) {
        m_rowsIndexed = false;
        return;
    }
    m_rowOfPlayer.erase(key);
    for (auto& [player, at] : m_rowOfPlayer)
        if (at > row)
            --at;
}

void CPlayerListCtrlEx::AddOrUpdatePlayer(const RoomPlayer* player)
{
    OnUiThread([&] {
        if (UpdatePlayer(player) == -1)
            InsertRow(player);
    });
}

int CPlayerListCtrlEx::UpdatePlayer(const RoomPlayer* player)
{
    return OnUiThread([&] {
        const int row = player ? FindRow(player->numberid, player->areaid) : -1;
        if (row < 0)
            return -1;
        SetRow(row, player);
        Update(row);
        return 0;
    });
}

int CPlayerListCtrlEx::InsertRow(const RoomPlayer* player)
{
    return OnUiThread([&] {
        if (!player)
            return -1;
        const int row = InsertItem(GetItemCount(), "");
        if (row < 0)
            return row;
        SetItemData(row, reinterpret_cast<uintptr_t>(new RoomPlayer(*player)));
        if (m_rowsIndexed)
            m_duplicateRows |= !m_rowOfPlayer.emplace(PlayerKey(player->numberid, player->areaid), row).second;
        return row;
    });
}

void CPlayerListCtrlEx::SetRow(int row, const RoomPlayer* player)
{
    if (RoomPlayer* record = Record(row))
        *record = *player;
}

void CPlayerListCtrlEx::SetRowValues(int row, const PlayerValue* values)
{
    if (RoomPlayer* record = Record(row))
        record->value = *values;
}

int CPlayerListCtrlEx::UpdatePlayerValues(int numberid, int areaid, const PlayerValue* values)
{
    return OnUiThread([&] {
        const int row = values ? FindRow(numberid, areaid) : -1;
        if (row < 0)
            return -1;
        SetRowValues(row, values);
        Update(row);
        return 0;
    });
}

int CPlayerListCtrlEx::RemovePlayer(int numberid, int areaid)
{
    return OnUiThread([&] {
        const int row = FindRow(numberid, areaid);
        if (row >= 0) {
            RoomPlayer* record = Record(row);
            DeleteItem(row);
            delete record;
            ForgetRow(row, PlayerKey(numberid, areaid));
        }
        return 0;
    });
}

RoomPlayer* CPlayerListCtrlEx::FindPlayerByName(const char* nickname)
{
    return OnUiThread([&]() -> RoomPlayer* {
        if (!nickname)
            return nullptr;
        for (int row = 0, count = GetItemCount(); row < count; ++row)
            if (RoomPlayer* player = Record(row); player && std::strcmp(player->base.nickname, nickname) == 0)
                return player;
        return nullptr;
    });
}

int CPlayerListCtrlEx::UpdatePlayers(const std::map<uint64_t, RoomPlayer>* players)
{
    return OnUiThread([&] {
        if (!players)
            return 0;
        if (players->empty()) {
            FreeRecords();
            DeleteAllItems();
            return 0;
        }
        for (const auto& [key, player] : *players)
            AddOrUpdatePlayer(&player);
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

// The comparison reads keys worked out once per record, not texts made again for each pair.
void CPlayerListCtrlEx::Sort()
{
    for (int row = 0, count = GetItemCount(); row < count; ++row)
        if (const RoomPlayer* player = Record(row))
            m_sortKeys.emplace(player, MakeSortKey(*player));
    SortItems(&CPlayerListCtrlEx::CALLBACK_CompareRows, reinterpret_cast<uintptr_t>(this));
    m_sortKeys.clear();
    m_rowsIndexed = false;
}

int CPlayerListCtrlEx::CALLBACK_CompareRows(LPARAM a, LPARAM b, LPARAM list)
{
    return reinterpret_cast<const CPlayerListCtrlEx*>(list)->CompareRows(reinterpret_cast<const RoomPlayer*>(a),
                                                                          reinterpret_cast<const RoomPlayer*>(b));
}

CPlayerListCtrlEx::SortKey CPlayerListCtrlEx::MakeSortKey(const RoomPlayer& player) const
{
    SortKey key{g_localPlayer.IsSelf(&player), g_localPlayer.GetRelation(player.areaid, player.numberid),
                IdentityIcon(player.GetEffectiveIdentity()), std::string(), 0};
    if (m_sortColumn >= 0 && m_sortColumn < static_cast<int>(m_columns.size())) {
        const int32_t kind = m_columns[static_cast<size_t>(m_sortColumn)].kind;
        if (kind != 37) {
            key.text = PlayerColumnText(kind, player, nullptr);
            key.number = std::atol(key.text.c_str());
        }
    }
    return key;
}

int CPlayerListCtrlEx::CompareRows(const RoomPlayer* a, const RoomPlayer* b) const
{
    if (!a || !b || (a->numberid == b->numberid && a->areaid == b->areaid))
        return 0;
    const auto foundA = m_sortKeys.find(a), foundB = m_sortKeys.find(b);
    if (foundA == m_sortKeys.end() || foundB == m_sortKeys.end())
        return 0;
    const SortKey& keyA = foundA->second;
    const SortKey& keyB = foundB->second;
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
        result = a->game.score < b->game.score ? -1 : a->game.score > b->game.score ? 1 : 0;
    } else if (keyA.number != 0 && keyB.number != 0) {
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
    if (!player)
        return;
    CDC* dc = item->hDC;
    const int32_t relation = g_localPlayer.GetRelation(player->areaid, player->numberid);
    const int32_t identity = player->GetEffectiveIdentity();
    const COLORREF textColor = identity >= 2 ? kMemberColor : relation == 2 ? kIgnoredColor : kTextColor;
    const COLORREF back = (item->itemState & ODS_SELECTED) ? kSelectedColor : kBackColor;
    const int columns = GetHeaderCtrl() ? GetHeaderCtrl()->GetItemCount() : 0;
    int left = item->rcItem.left;
    for (int column = 0; column < columns; ++column) {
        CRect sub;
        if (!GetSubItemRect(static_cast<int>(item->itemID), column, LVIR_BOUNDS, sub))
            continue;
        const CRect cell(left, item->rcItem.top, left + GetColumnWidth(column), item->rcItem.bottom);
        left = cell.right;
        dc->FillSolidRect(&cell, back);
        if (column < 2) {
            const int icon = column == 0 ? StatusIcon(player->game.status) : IdentityIcon(identity);
            if (icon >= 0)
                m_images.Draw(dc, icon, POINT{cell.left + 1, cell.top + 3}, ILD_TRANSPARENT);
            continue;
        }
        if (column >= static_cast<int>(m_columns.size()))
            continue;
        const std::string text = PlayerColumnText(m_columns[static_cast<size_t>(column)].kind, *player, &m_titles);
        RECT textRect{cell.left + 2, cell.top, cell.right, cell.bottom};
        DrawTextTransparent(dc, textRect, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX, text.c_str(), textColor,
                            &m_font);
    }
}

void CPlayerListCtrlEx::OnColumnClick(const NMLISTVIEW* note)
{
    m_sortColumn = note->iSubItem;
    Sort();
    m_ascending = !m_ascending;
}

void CPlayerListCtrlEx::OnRightClick(const NMITEMACTIVATE* note)
{
    LVHITTESTINFO hit{note->ptAction, 0, -1, -1};
    SubItemHitTest(&hit);
    if (hit.iItem < 0 || hit.iSubItem == 0 || !m_sink)
        return;
    m_sink->OnPlayerClick(Record(hit.iItem), note->ptAction.x, note->ptAction.y, 2);
}

void CPlayerListCtrlEx::OnRButtonUp(POINT point)
{
    const HWND self = m_hWnd;
    SetFocus();
    if (m_hWnd != self)
        return;
    const int row = HitTest(CPoint(point));
    if (m_sink)
        m_sink->OnPlayerClick(row >= 0 ? Record(row) : nullptr, point.x, point.y, 2);
}

void CPlayerListCtrlEx::FreeRecords()
{
    if (!m_hWnd)
        return;
    for (int row = 0, count = GetItemCount(); row < count; ++row) {
        delete Record(row);
        SetItemData(row, 0);
    }
    m_rowOfPlayer.clear();
    m_rowsIndexed = true;
    m_duplicateRows = false;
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
        FreeRecords();
        return CListCtrl::WindowProc(message, wParam, lParam);
    default:
        return CListCtrl::WindowProc(message, wParam, lParam);
    }
}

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
