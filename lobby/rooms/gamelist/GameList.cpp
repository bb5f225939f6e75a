// CGameList: the lobby's game list, a tree-list of game groups, rooms and matches with their counts.
#include "GameList.h"

#include "controls/ResourceFolder.h"
#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/util/FileUtil.h"
#include "platform/draw/DrawingHelpers.h"

#include <cstdio>
#include <cstring>

namespace {

// Keeps the tree of game groups, rooms and matches in step with the match data and reports clicks
// to a sink. m_items ties each tree node to its MatchItem; UpdateItem turns an item into text,
// icon and colours using the style sheet. The finders work on a cached preorder list that Order
// rebuilds after ForgetOrder, so changes to nodes or match ids have to drop it. Status reports
// enter through UpdateMatch, which updates a single entry or, for a repeated match, a group with
// one child per instance. PruneMatchNodes and DeleteMatchItem take nodes away again.
constexpr DWORD kListStyle = 0x500012A7;  // child, visible, buttons, lines, track-select, full row
constexpr DWORD kListExStyle = TLS_EX_CELLSELECT | TLS_EX_FULLROWHIGHLIGHT;
constexpr COLORREF kImageKey = 0xFF00FF;
// Widths of the columns at creation: column 1 holds the expand image, column 2 the name.
// FitNameColumn soon replaces the 325 with a width that depends on the scroll bar.
constexpr int kColumnWidths[] = {0, 16, 325, 37};
constexpr int kNameColumn = 2;
constexpr int kButtonImageBase = 10000;  // cell image 10000 + n: image n of the state list

// strncpy leaves no terminator when the text fills the space, so the last byte is set separately:
// an 8-byte field keeps at most 7 bytes.
template <size_t size> void CopyText(const char* text, char (&field)[size])
{
    std::strncpy(field, text, size - 1);
    field[size - 1] = '\0';
}

bool SameText(const char* field, const char* text)
{
    return std::strcmp(field, text) == 0;
}

// The types that Order collects for MatchEntries. m_entryTypes is narrower: it records only types
// 1 and 2.
bool IsMatch(const MatchItem& item)
{
    return item.info.type == 1 || item.info.type == 2 || item.info.type == 10;
}

// Countdown and sign-up belong to one particular match, so they are reset when the item takes
// other ids. With the same ids they are kept, which lets repeated status reports leave them alone.
void TakeIds(MatchItem& item, int32_t itemid, int32_t matchid)
{
    if (item.info.itemid == itemid && item.info.matchid == matchid)
        return;
    item.info.itemid = itemid;
    item.info.matchid = matchid;
    item.countdown = "00:00";
    item.signedUp = false;
}

}  // namespace

CGameList::CGameList() = default;

CGameList::~CGameList()
{
    // The item data goes first, then the window, then the image lists: a tree view doesn't own its
    // lists, and they must outlive the control that draws from them.
    m_items.clear();
    m_entries.clear();
    m_entryTypes.clear();
    m_matchTable.clear();
    if (m_hWnd)
        DestroyWindow();
    if (m_buttonImages)
        ImageList_Destroy(m_buttonImages);
    if (m_iconImages)
        ImageList_Destroy(m_iconImages);
}

bool CGameList::Create(CWnd* parent, int left, int top, int right, int bottom, UINT id)
{
    // The control starts with an empty rectangle and gets its real place only after the images and
    // columns are set. The four numbers are edges, so the width is right - left.
    if (!CTreeListCtrl::Create(kListStyle, RECT{0, 0, 0, 0}, parent, id))
        return false;
    const std::string skin = ResourceFolder();
    m_buttonImages = ImageList_Create(36, 17, ILC_COLOR32 | ILC_MASK, 2, 2);
    if (HBITMAP buttons = LoadBitmapFile((skin + "gamelistbutton.bmp").c_str())) {
        // The image list copies the bitmap, so the handle can be deleted right after. Pixels of
        // the key colour become transparent. A missing bitmap leaves the list without images but
        // doesn't make Create fail.
        ImageList_AddMasked(m_buttonImages, buttons, kImageKey);
        ::DeleteObject(buttons);
    }
    SendMessage(TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(m_buttonImages));
    m_iconImages = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 0);
    if (HBITMAP icons = LoadBitmapFile((skin + "treenode.bmp").c_str())) {
        ImageList_AddMasked(m_iconImages, icons, kImageKey);
        ::DeleteObject(icons);
    }
    SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_iconImages));
    for (int column = 0; column < 4; ++column)
        InsertColumn(column, "", 0, kColumnWidths[column]);
    // The mask of all ones makes the call set every extended style bit, not just the ones named in
    // kListExStyle.
    SendMessage(TVM_SETEXTENDEDSTYLE, static_cast<WPARAM>(-1), kListExStyle);
    MoveWindow(left, top, right - left, bottom - top);
    FitNameColumn();
    return true;
}

bool CGameList::LoadGameList(const std::string& listPath, const std::string& stylePath)
{
    m_style.Load(stylePath);
    // The nodes go before their data, and the hot node and cached order are dropped with them,
    // because they hold handles and pointers into the old tree. A failed read therefore doesn't
    // bring the old list back.
    SendMessage(TVM_DELETEITEM, 0, TVI_ROOT);
    m_items.clear();
    m_entries.clear();
    m_hot = 0;
    ForgetOrder();
    FitNameColumn();
    // The reader gets this list to work on; the entries it gathered are taken over only after a
    // successful read.
    CGameListReader reader(*this);
    if (!reader.Read(listPath))
        return false;
    m_entries = reader.Entries();
    FitNameColumn();
    return true;
}

// --- finders ---

MatchItem* CGameList::GetItemData(HTREEITEM node) const
{
    // An unknown node gives null, and so does handle 0, because InsertMatchItem stores no entry
    // for it. The finders rely on this and pass their result on unchecked.
    const auto found = m_items.find(node);
    return found == m_items.end() ? nullptr : found->second.get();
}

HTREEITEM CGameList::Next(HTREEITEM node, UINT code) const
{
    return static_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, node));
}

// Steps through the tree in preorder: first child, else next sibling, else the next sibling of the
// nearest ancestor that has one. For A with children B and D, where B has child C, the order is A,
// B, C, D; from C the climb to B finds D. The last node gives 0.
HTREEITEM CGameList::GetNextItemInOrder(HTREEITEM node) const
{
    if (!node)
        return 0;
    if (HTREEITEM child = Next(node, TVGN_CHILD))
        return child;
    for (HTREEITEM at = node; at; at = Next(at, TVGN_PARENT))
        if (HTREEITEM sibling = Next(at, TVGN_NEXT))
            return sibling;
    return 0;
}

// The same climb without looking at children: in a tree A(B(C), D), the node after B's subtree is
// D. It gives 0 when the subtree ends the tree.
HTREEITEM CGameList::AfterSubtree(HTREEITEM node) const
{
    HTREEITEM after = 0;
    for (HTREEITEM at = node; !after && at; at = Next(at, TVGN_PARENT))
        after = Next(at, TVGN_NEXT);
    return after;
}

const std::vector<CGameList::OrderedNode>& CGameList::Order() const
{
    // The order and its three indexes are built together and stay valid until ForgetOrder.
    // References to m_order must not be kept across a change of the tree.
    if (m_orderKnown)
        return m_order;
    m_order.clear();
    m_positionOf.clear();
    m_firstOfMatch.clear();
    m_matchEntries.clear();
    for (HTREEITEM node = Next(0, TVGN_ROOT); node; node = GetNextItemInOrder(node)) {
        MatchItem* item = GetItemData(node);
        const size_t position = m_order.size();
        // The match id is stored as it is now, so UpdateItem can later tell that it has changed. A
        // node without data still takes its position, with a null item.
        m_order.push_back({node, item, item ? item->info.matchid : 0});
        if (item) {
            m_positionOf.emplace(item, position);
            // emplace keeps the first position for an id, so a group is found before a child of
            // the same match id.
            m_firstOfMatch.emplace(item->info.matchid, position);
            if (IsMatch(*item))
                m_matchEntries.push_back(item);
        }
    }
    m_orderKnown = true;
    return m_order;
}

// Returns the first match in preorder. A repeated match's instances share the group's item id but
// come after it, so this finds the group; UpdateMatch and PruneMatchNodes depend on that.
HTREEITEM CGameList::FindItemByItemId(int32_t itemid) const
{
    for (const OrderedNode& at : Order())
        if (at.item && at.item->info.itemid == itemid)
            return at.node;
    return 0;
}

HTREEITEM CGameList::FindItemByMatchId(int32_t matchid) const
{
    const std::vector<OrderedNode>& order = Order();
    const auto first = m_firstOfMatch.find(matchid);
    if (first == m_firstOfMatch.end())
        return 0;
    const OrderedNode& at = order[first->second];
    if (at.item->info.matchid == matchid)
        return at.node;
    // The matchid changed behind UpdateItem's back: look again in a fresh order.
    m_orderKnown = false;
    // This repeats at most once: the rebuilt index takes its keys from the current ids, so the
    // second call either finds a node that agrees or no entry.
    return FindItemByMatchId(matchid);
}

HTREEITEM CGameList::FindItemByIds(int32_t itemid, int32_t matchid) const
{
    for (const OrderedNode& at : Order())
        if (at.item && at.item->info.itemid == itemid && at.item->info.matchid == matchid)
            return at.node;
    return 0;
}

MatchItem* CGameList::FindItemDataByMatchId(int32_t matchid) const
{
    return GetItemData(FindItemByMatchId(matchid));
}

MatchItem* CGameList::FindItemDataByIds(int32_t itemid, int32_t matchid) const
{
    return GetItemData(FindItemByIds(itemid, matchid));
}

MatchItem* CGameList::FindParentItemDataByMatchId(int32_t matchid) const
{
    const HTREEITEM node = FindItemByMatchId(matchid);
    // A top-level node has no parent, and handle 0 then gives null data.
    return node ? GetItemData(Next(node, TVGN_PARENT)) : nullptr;
}

std::vector<MatchItem*> CGameList::GetMatchItems(int32_t matchid) const
{
    std::vector<MatchItem*> items;
    for (const OrderedNode& at : Order()) {
        // The walk ends at the first node without data, whereas AllItems passes over such nodes.
        if (!at.item)
            break;
        if (at.item->info.matchid == matchid)
            items.push_back(at.item);
    }
    return items;
}

std::vector<MatchItem*> CGameList::AllItems() const
{
    std::vector<MatchItem*> items;
    for (const OrderedNode& at : Order())
        if (at.item)
            items.push_back(at.item);
    return items;
}

std::vector<MatchItem*> CGameList::MatchEntries() const
{
    // Called for its effect: it brings m_matchEntries up to date before the copy is returned.
    Order();
    return m_matchEntries;
}

// Compares addresses, not ids, so a copy of an item is not found.
HTREEITEM CGameList::FindNodeOfItem(const MatchItem* item) const
{
    const std::vector<OrderedNode>& order = Order();
    const auto found = m_positionOf.find(item);
    return found == m_positionOf.end() ? 0 : order[found->second].node;
}

// --- building the tree ---

HTREEITEM CGameList::InsertMatchItem(const std::shared_ptr<MatchItem>& item, HTREEITEM parent)
{
    if (!item)
        return 0;
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<char*>("");
    // The node is inserted blank; UpdateItem fills in the text and images below.
    insert.item.iImage = I_IMAGENONE;
    insert.item.iSelectedImage = I_IMAGENONE;
    const auto node = static_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    if (!node)
        return 0;
    if (item->info.type == 1 || item->info.type == 2)
        m_entryTypes.emplace(item->info.itemid, item->info.type);  // an item id keeps its first type
    // The data has to be in m_items before UpdateItem runs, because the node's style is looked up
    // through it. The cached order lacks the new node and is dropped.
    m_items[node] = item;
    ForgetOrder();
    UpdateItem(node, item.get());
    return node;
}

void CGameList::ExpandNode(HTREEITEM node)
{
    if (node)
        SendMessage(TVM_EXPAND, TVE_EXPAND, node);
}

int CGameList::AddGameIcon(const std::string& bitmapPath)
{
    // A path that starts with a slash is used as it is; others are taken relative to the module's
    // folder.
    const std::string path = !bitmapPath.empty() && bitmapPath[0] == '/' ? bitmapPath : MakeModulePath(bitmapPath);
    HBITMAP icon = LoadBitmapFile(path.c_str());
    if (!icon)
        return -1;
    // The result is the image's index in the list that nodes draw their icons from, or -1 if it
    // could not be added.
    const int index = ImageList_AddMasked(m_iconImages, icon, kImageKey);
    ::DeleteObject(icon);
    return index;
}

// --- node appearance ---

const NodeStyle* CGameList::GetNodeStyle(HTREEITEM node) const
{
    // An item whose style name is unknown borrows the style of the nearest earlier sibling that
    // has a known one. If A is known and B and C after it are not, C goes past B and takes A's.
    // With no siblings left the default applies; a node without data ends the search with null.
    for (HTREEITEM at = node;;) {
        const MatchItem* item = GetItemData(at);
        if (!item)
            return nullptr;
        if (const NodeStyle* style = m_style.FindStyle(item->info.style))
            return style;
        at = Next(at, TVGN_PREVIOUS);
        if (!at)
            return &m_style.DefaultStyle();
    }
}

std::string CGameList::NodeText(const NodeStyle& style, MatchItem& item)
{
    const char* name = item.info.name;
    if (style.bold)
        return name;
    MatchStatus& live = item.liveStatus;
    // Negative counts are set to 0 in the item itself, not only in the text.
    live.signup = std::max(live.signup, 0);
    live.online = std::max(live.online, 0);
    char text[128];
    switch (item.info.type) {
    case 1:
    case 2:
        if (live.signup == 0)
            return name;
        std::snprintf(text, sizeof text, "%s (%d人)", name, live.online);
        return text;
    case 3:
    case 4:
    case 5:
        if (live.online == 0)
            return name;
        // A room is marked full from maxplayers upward: with 40 places, 39 online gives "(39人)"
        // and 40 gives "(40人,满)".
        std::snprintf(text, sizeof text, live.online < item.maxplayers ? "%s (%d人)" : "%s (%d人,满)", name,
                      live.online);
        return text;
    default:
        return name;
    }
}

void CGameList::SetButtonImage(HTREEITEM node, const MatchItem& item)
{
    // Kind -1 clears the cell's image; kind 2 becomes image 10002, which is image 2 of the state
    // list.
    const int kind = item.GetIconIndex();
    SetItemImage(node, kind == -1 ? I_IMAGENONE : kButtonImageBase + kind, kButtonColumn);
}

void CGameList::SetRowBackground(HTREEITEM node, COLORREF colour)
{
    // The colour is a property of single cells, so a full row needs one message per column.
    const int columns = static_cast<int>(SendMessage(TLM_GETCOLUMNCOUNT));
    for (int column = 0; column < columns; ++column)
        SendMessage(TLM_SETCELLBKCOLOR, TLCELL(node, column), static_cast<LPARAM>(colour));
}

void CGameList::UpdateItem(HTREEITEM node, MatchItem* item)
{
    // A changed match id makes the cached index wrong, so it is dropped here. Code that changes an
    // item's match id should therefore call UpdateItem afterwards, as the methods below do.
    if (m_orderKnown && item) {
        const auto found = m_positionOf.find(item);
        if (found != m_positionOf.end() && m_order[found->second].matchid != item->info.matchid)
            ForgetOrder();
    }
    const NodeStyle* style = node && item ? GetNodeStyle(node) : nullptr;
    if (!style)
        return;
    SetRowBackground(node, m_style.Colour(style->backColour));
    SendMessage(TLM_SETCELLTEXTCOLOR, TLCELL(node, kNameColumn),
                static_cast<LPARAM>(m_style.Colour(style->textColour)));
    if (style->bold)
        SetItemState(node, kNameColumn, TVIS_BOLD, TVIS_BOLD);
    const std::string text = NodeText(*style, *item);
    SetItemImage(node, style->expandedImage, 1);
    // Items of type 0 take their icon from the style; the others carry their own.
    const int icon = item->info.type != 0 ? item->info.iconid : style->iconImage;
    SetItem(node, kNameColumn, TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text.c_str(), icon, icon, 0, 0, 0);
    SetButtonImage(node, *item);
}

void CGameList::SetNodeStyle(HTREEITEM node, const char* name)
{
    MatchItem* item = GetItemData(node);
    if (!item)
        return;
    // The name is copied into the item, so later calls of UpdateItem keep the new style. A name
    // too long for the field is cut.
    CopyText(name, item->info.style);
    UpdateItem(node, item);
}

void CGameList::FitNameColumn()
{
    // Gives the name column 287 pixels beside a visible scroll bar and 300 without one. It has to
    // be called after whatever may show or hide the bar: loading, expanding, deleting or resizing.
    // If the bar's state can't be read, it counts as hidden.
    SCROLLBARINFO bar{};
    bar.cbSize = sizeof bar;
    const bool shown = GetScrollBarInfo(OBJID_VSCROLL, &bar) &&
        !(bar.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN));
    SendMessage(TLM_SETCOLUMNWIDTH, kNameColumn, shown ? 287 : 300);
}

// --- match state ---

void CGameList::RefreshMatchItems(int32_t itemid, int32_t matchid)
{
    // The nodes are copied out first, because UpdateItem may drop the cached order that the first
    // loop walks through.
    std::vector<OrderedNode> matching;
    for (const OrderedNode& at : Order()) {
        if (!at.item)
            break;
        if (at.item->info.itemid == itemid && at.item->info.matchid == matchid)
            matching.push_back(at);
    }
    for (const OrderedNode& at : matching)
        UpdateItem(at.node, at.item);
}

void CGameList::UpdateMatch(int32_t itemid, int32_t matchid, const MatchStatus& status)
{
    LogFormat(LOG_INFO, "CGameList::UpdateMatch itemid=%d, matchid=%d, status = %d, signups = %d", itemid, matchid,
              status.status, status.signup);
    // The type recorded for the item id picks the path: type 1 is a repeated match with a group,
    // type 2 a single entry. A report for an id that was never recorded is logged and dropped.
    const auto type = m_entryTypes.find(itemid);
    if (type == m_entryTypes.end()) {
        LogFormat(LOG_ERROR, "比赛的itemid = %d在列表中未不存在", itemid);
        return;
    }
    if (type->second == 1) {
        UpdateRepeatedMatch(itemid, matchid, status);
        return;
    }
    const HTREEITEM node = FindItemByItemId(itemid);
    MatchItem* item = GetItemData(node);
    if (!item)
        return;
    // The ids are taken over before the drawing, so that a new match id resets the countdown and
    // sign-up and UpdateItem sees the change.
    TakeIds(*item, itemid, matchid);
    item->liveStatus = status;
    UpdateItem(node, item);
}

void CGameList::UpdateRepeatedMatch(int32_t itemid, int32_t matchid, const MatchStatus& status)
{
    const HTREEITEM group = FindItemByItemId(itemid);
    MatchItem* groupItem = GetItemData(group);
    if (!groupItem)
        return;
    // Match id 0 means that the group shows no instance yet, so the first one reported goes into
    // the group itself and no child is made.
    if (groupItem->info.matchid == 0) {
        groupItem->info.itemid = itemid;
        groupItem->info.matchid = matchid;
        groupItem->liveStatus = status;
        UpdateItem(group, groupItem);
        return;
    }
    if (FindItemDataByIds(itemid, matchid)) {
        Log(LOG_INFO, "比赛已存在");
        // The same instance can stand both in the group and in a child, so the walk updates every
        // node with this match id. It can stop at the first other item id, because the instances
        // follow their group directly in preorder.
        for (HTREEITEM node = group; node; node = GetNextItemInOrder(node)) {
            MatchItem* item = GetItemData(node);
            if (!item || item->info.itemid != itemid)
                break;
            if (item->info.matchid == matchid) {
                item->liveStatus = status;
                UpdateItem(node, item);
            }
        }
        return;
    }
    Log(LOG_INFO, "比赛不存在，产生新的节点");
    AddInstance(group, *groupItem, itemid, matchid, status);
}

void CGameList::AddInstance(HTREEITEM group, MatchItem& groupItem, int32_t itemid, int32_t matchid,
                            const MatchStatus& status)
{
    // Example: a group in match style shows match 100 and 101 is reported. 100 is copied into a
    // child, with its countdown and sign-up, and 101 becomes a second child.
    if (SameText(groupItem.info.style, kMatchStyle)) {
        // The group showed its instance itself: that instance moves into a node of its own.
        auto shown = std::make_shared<MatchItem>(groupItem);
        CopyText(kMatchStyle, shown->info.style);
        CopyText(kInstanceName, shown->info.name);
        InsertMatchItem(shown, group);
    }
    auto instance = std::make_shared<MatchItem>();
    // The new instance inherits the group's game data, then gets its own ids, style and name.
    // Countdown and sign-up start fresh, as they are not part of info.
    instance->info = groupItem.info;
    instance->liveStatus = status;
    instance->info.itemid = itemid;
    instance->info.matchid = matchid;
    CopyText(kMatchStyle, instance->info.style);
    CopyText(kInstanceName, instance->info.name);
    InsertMatchItem(instance, group);
    // Below status 2 the group goes on showing its present instance, and the new one appears only
    // as a child.
    if (groupItem.liveStatus.status < 2)
        return;
    // The group's own instance has started or ended: it shows the next one open for sign-up.
    const MatchStatus* next = nullptr;
    // Takes the first record in the table's order that has status 1 and this group's item id;
    // without one the group stays as it is.
    for (const auto& [id, record] : m_matchTable)
        if (record.status == 1 && record.itemid == groupItem.info.itemid) {
            next = &record;
            break;
        }
    if (!next)
        return;
    Log(LOG_INFO, "更新根节点");
    LogFormat(LOG_INFO, "itemid=%d, matchid=%d, status = %d, signups = %d", next->itemid, next->matchid, next->status,
              next->signup);
    groupItem.liveStatus = *next;
    TakeIds(groupItem, next->itemid, next->matchid);
    UpdateItem(group, &groupItem);
}

void CGameList::DeleteNode(HTREEITEM node)
{
    // The control removes the whole subtree with one message, so the data of every node in it is
    // erased beforehand, while the handles can still be followed. The hot node is forgotten if it
    // lies inside. MatchItem pointers obtained earlier for these nodes may be dangling afterwards.
    const HTREEITEM after = AfterSubtree(node);
    for (HTREEITEM at = node; at && at != after;) {
        const HTREEITEM next = GetNextItemInOrder(at);
        m_items.erase(at);
        if (at == m_hot)
            m_hot = 0;
        at = next;
    }
    SendMessage(TVM_DELETEITEM, 0, node);
    ForgetOrder();
}

void CGameList::PruneMatchNodes(int32_t itemid, int32_t)
{
    // Only repeated matches have instance children to prune.
    const auto type = m_entryTypes.find(itemid);
    if (type == m_entryTypes.end() || type->second != 1)
        return;
    const HTREEITEM group = FindItemByItemId(itemid);
    const MatchItem* groupItem = GetItemData(group);
    if (!groupItem)
        return;
    const int32_t groupItemId = groupItem->info.itemid;
    const int32_t groupMatchId = groupItem->info.matchid;
    // The group's descendants end at the node that follows its subtree.
    const HTREEITEM end = AfterSubtree(group);
    for (HTREEITEM node = Next(group, TVGN_CHILD); node && node != end;) {
        const MatchItem* item = GetItemData(node);
        if (!item)
            break;
        HTREEITEM next = GetNextItemInOrder(node);
        // A finished instance stays as long as the player is signed up for it. A child with the
        // group's own ids goes because the group already shows that match. With the group on 102
        // and children 100 (status 3), 101 (status 3, signed up) and 102, only 101 remains.
        const bool finished = !item->signedUp && item->liveStatus.status >= 2;
        const bool groupsOwn = item->info.itemid == groupItemId && item->info.matchid == groupMatchId;
        if (finished || groupsOwn) {
            // The subtree goes with the node: the walk goes on after it.
            next = AfterSubtree(node);
            DeleteNode(node);
            FitNameColumn();
        }
        node = next;
    }
    // The remaining instances decide the group's look: with at least one it becomes a root that
    // can be expanded, with none it is styled as a match itself.
    int remaining = 0;
    for (HTREEITEM node = Next(group, TVGN_CHILD); node && node != end; node = GetNextItemInOrder(node))
        if (const MatchItem* item = GetItemData(node); item && item->info.itemid == groupItemId)
            ++remaining;
    SetNodeStyle(group, remaining > 0 ? kMatchRootStyle : kMatchStyle);
}

void CGameList::DeleteMatchItem(int32_t itemid, int32_t matchid)
{
    // Walks the control directly and not the cached order, since DeleteNode drops that order on
    // the way. A group in root style is spared even if its ids agree, because deleting it would
    // take its other instances along.
    for (HTREEITEM node = Next(0, TVGN_ROOT); node;) {
        HTREEITEM next = GetNextItemInOrder(node);
        const MatchItem* item = GetItemData(node);
        const NodeStyle* style = GetNodeStyle(node);
        if (item && item->info.itemid == itemid && item->info.matchid == matchid &&
            !(style && style->name == kMatchRootStyle)) {
            // The successor is found before the deletion and lies outside the subtree, so the walk
            // doesn't step onto a deleted child.
            next = AfterSubtree(node);
            DeleteNode(node);
            FitNameColumn();
        }
        node = next;
    }
}

// --- input ---

bool CGameList::IsExpanded(HTREEITEM node) const
{
    return SendMessage(TVM_GETITEMSTATE, node, TVIS_EXPANDED) & TVIS_EXPANDED;
}

void CGameList::Toggle(HTREEITEM node)
{
    SendMessage(TVM_EXPAND, IsExpanded(node) ? TVE_COLLAPSE : TVE_EXPAND, node);
}

void CGameList::CallSink(HTREEITEM node, bool open)
{
    // The item may be null for a node without data; the sink gets it as it is.
    if (m_sink)
        m_sink->OnScriptAction(reinterpret_cast<GameListNode>(static_cast<uintptr_t>(node)), GetItemData(node), open);
}

void CGameList::OnClick(const NMTREEVIEWA& nm, bool doubleClick)
{
    const HTREEITEM node = nm.itemNew.hItem;
    // The notification carries the clicked column in cChildren. Without a sink the button column
    // counts as an ordinary one.
    const bool buttonColumn = nm.itemNew.cChildren == kButtonColumn && m_sink;
    if (!node) {
        FitNameColumn();
        return;
    }
    // Top-level nodes open or close on either kind of click, whatever the column; the sink is told
    // to open only on a double click.
    if (!Next(node, TVGN_PARENT)) {
        Toggle(node);
        CallSink(node, doubleClick);
        FitNameColumn();
        return;
    }
    if (doubleClick) {
        CallSink(node, true);
        if (!buttonColumn)
            FitNameColumn();
        return;
    }
    // A single click on the button acts like a double click on the row: the sink is asked to open
    // the node.
    if (buttonColumn) {
        CallSink(node, true);
        return;
    }
    // Below the top level, only nodes in one of the two root styles toggle; the rest just report
    // the click.
    if (const MatchItem* item = GetItemData(node);
        item && (SameText(item->info.style, kRootStyle) || SameText(item->info.style, kMatchRootStyle)))
        Toggle(node);
    CallSink(node, false);
    FitNameColumn();
}

void CGameList::OnItemExpanded(const NMTREEVIEWA& nm)
{
    const HTREEITEM node = nm.itemNew.hItem;
    // A node without children keeps its image, as it has nothing to expand.
    const HTREEITEM child = Next(node, TVGN_CHILD);
    if (!child)
        return;
    const NodeStyle* style = GetNodeStyle(node);
    if (!style)
        return;
    SetItemImage(node, IsExpanded(node) ? style->expandedImage : style->collapsedImage, 1);
    FitNameColumn();
}

BOOL CGameList::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // Notifications from other windows, such as a child of this control, go to the base class;
    // only then is it right to read the data as a tree notification.
    if (message != WM_NOTIFY || !header || header->hwndFrom != m_hWnd)
        return CTreeListCtrl::OnChildNotify(message, wParam, lParam, result);
    const auto& nm = *reinterpret_cast<const NMTREEVIEWA*>(lParam);
    switch (header->code) {
    case NM_CLICK:
    case NM_DBLCLK:
        OnClick(nm, header->code == NM_DBLCLK);
        break;
    case TVN_ITEMEXPANDEDA:
        OnItemExpanded(nm);
        break;
    default:
        return CTreeListCtrl::OnChildNotify(message, wParam, lParam, result);
    }
    // TRUE tells the caller that the notification is dealt with, and 0 is its result.
    if (result)
        *result = 0;
    return TRUE;
}

void CGameList::Highlight(HTREEITEM node, bool on)
{
    // Node 0 has no data and is ignored, so the mouse handlers can pass m_hot or a hit-test result
    // without checking.
    const MatchItem* item = GetItemData(node);
    if (!item)
        return;
    if (on) {
        SetRowBackground(node, kHotColour);
    } else if (const NodeStyle* style = GetNodeStyle(node)) {
        SetRowBackground(node, m_style.Colour(style->backColour));
    }
    SetButtonImage(node, *item);
}

void CGameList::OnMouseMove(POINT point)
{
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point)) {
        // The mouse is captured on entry, because otherwise no move would arrive once the pointer
        // has left the list and the last row would stay highlighted.
        if (!m_captured) {
            SetCapture();
            m_captured = true;
        }
        TVHITTESTINFO hit{point, 0, 0};
        const auto node = static_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        // Rows are recoloured only when the pointer reaches another node, not on every move. Over
        // empty space the node is 0, which just clears the old highlight.
        if (node != m_hot) {
            Highlight(m_hot, false);
            Highlight(node, true);
            m_hot = node;
        }
        return;
    }
    Highlight(m_hot, false);
    m_hot = 0;
    if (m_captured) {
        ReleaseCapture();
        m_captured = false;
    }
}

// Losing the focus ends the hot tracking; the hot node is forgotten too, so that coming back
// over the same node highlights it again.
void CGameList::OnKillFocus()
{
    // Without the capture there is no highlighted row to clear: m_hot is set only while the mouse
    // is captured.
    if (!m_captured)
        return;
    ReleaseCapture();
    Highlight(m_hot, false);
    m_hot = 0;
    m_captured = false;
}

LRESULT CGameList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
        // The tracking comes in addition to the control's own handling; the message still goes to
        // the base class, as does the loss of focus.
        OnMouseMove(CPoint(lParam));
        break;
    case WM_KILLFOCUS:
        OnKillFocus();
        break;
    case WM_ERASEBKGND:
        // Reports the background as erased, so that Windows doesn't clear it before each painting,
        // which would flicker.
        return TRUE;
    default:
        break;
    }
    return CTreeListCtrl::WindowProc(message, wParam, lParam);
}
