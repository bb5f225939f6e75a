// CGameList: the lobby's game list, a tree-list of game groups, rooms and matches with their counts.
#pragma once

// UI thread only: the main window hands its server events over to the UI thread before it calls
// the finders and update operations. Every node of the tree owns one reference to its entry;
// rooms and dialogs that keep an entry hold their own, so an entry outlives its node when needed.
// Columns: 0 the tree (not shown), 1 the expander image, 2 name and icon, 3 the button image.
// The finders read the nodes in tree order from a copy the list makes again after the tree
// changed, with the first node of each matchid beside it: code that changes an entry's matchid
// hands the entry to UpdateItem, which notices the change.

#include "lobby/core/ActionSink.h"
#include "lobby/rooms/GameListReader.h"
#include "lobby/rooms/GameListStyle.h"
#include "lobby/rooms/MatchItem.h"
#include "lobby/rooms/treelist/TreeListCtrl.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CGameList : public CTreeListCtrl, public IGameListNodes {
public:
    // Style names with a meaning of their own, and the text of a match instance node.
    static constexpr const char* kRootStyle = "根节点";
    static constexpr const char* kMatchRootStyle = "比赛根节点";
    static constexpr const char* kMatchStyle = "比赛节点";
    static constexpr const char* kInstanceName = "开赛点";
    static constexpr COLORREF kHotColour = 0x8BEAFE;
    static constexpr int kButtonColumn = 3;

    CGameList();
    ~CGameList() override;

    // The window, its image lists (skin "gamelistbutton.bmp" and "treenode.bmp") and columns.
    bool Create(CWnd* parent, int left, int top, int right, int bottom, UINT id);
    // Reads the style file, then rebuilds the tree from the game-list file; false when the
    // game-list file is missing or fails to run (the tree is then empty).
    bool LoadGameList(const std::string& listPath, const std::string& stylePath);
    // Not owned; null: clicks reach nobody.
    void SetSink(IActionSink* sink) { m_sink = sink; }

    // Finders: depth-first from the first top-level node, skipping nodes without an entry.
    MatchItem* GetItemData(HTREEITEM node) const;
    HTREEITEM GetNextItemInOrder(HTREEITEM node) const;
    // The first node after the node's subtree in that order (its next sibling, or its nearest
    // ancestor's); 0 at the end of the tree.
    HTREEITEM AfterSubtree(HTREEITEM node) const;
    HTREEITEM FindItemByItemId(int32_t itemid) const;
    HTREEITEM FindItemByMatchId(int32_t matchid) const;
    HTREEITEM FindItemByIds(int32_t itemid, int32_t matchid) const;
    MatchItem* FindItemDataByMatchId(int32_t matchid) const;
    MatchItem* FindItemDataByIds(int32_t itemid, int32_t matchid) const;
    // The entry of the parent of the matchid's node; null for a top-level node.
    MatchItem* FindParentItemDataByMatchId(int32_t matchid) const;
    // Every entry of the matchid, in tree order (the walk ends at a node without an entry).
    std::vector<MatchItem*> GetMatchItems(int32_t matchid) const;
    // Every entry, depth-first from the first top-level node.
    std::vector<MatchItem*> AllItems() const;
    // The entries of matches (types 1, 2 and 10), depth-first.
    std::vector<MatchItem*> MatchEntries() const;
    // The node of that very entry, or 0.
    HTREEITEM FindNodeOfItem(const MatchItem* item) const;

    // IGameListNodes: a node as the last child of parent (TVI_ROOT or 0: the top level).
    HTREEITEM InsertMatchItem(const std::shared_ptr<MatchItem>& item, HTREEITEM parent) override;
    void ExpandNode(HTREEITEM node) override;
    int AddGameIcon(const std::string& bitmapPath) override;

    // Texts, colours and images of the node from its entry and style.
    void UpdateItem(HTREEITEM node, MatchItem* item);
    void RefreshMatchItems(int32_t itemid, int32_t matchid);
    // Applies a match status: a single match takes it, a repeated match shows it on its group or
    // in a new instance node.
    void UpdateMatch(int32_t itemid, int32_t matchid, const MatchStatus& status);
    // Removes the finished instance nodes of a repeated match and renames its group's style.
    void PruneMatchNodes(int32_t itemid, int32_t matchid);
    // Deletes the nodes of an instance, never one whose style is the match root's.
    void DeleteMatchItem(int32_t itemid, int32_t matchid);
    // The node's own style, else that of its nearest earlier sibling that has one, else the
    // default; null for a node without an entry.
    const NodeStyle* GetNodeStyle(HTREEITEM node) const;
    void SetNodeStyle(HTREEITEM node, const char* name);
    // The name column: 287 pixels beside a vertical scroll bar, 300 without.
    void FitNameColumn();

    // The main window's: match id -> its last status; item id -> type of the matches (1 and 2).
    std::map<int32_t, MatchStatus>& MatchTable() { return m_matchTable; }
    const std::map<int32_t, int32_t>& EntryTypes() const { return m_entryTypes; }
    const std::vector<std::shared_ptr<MatchItem>>& ConfiguredEntries() const { return m_entries; }
    HTREEITEM HotNode() const { return m_hot; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    struct OrderedNode {
        HTREEITEM node;
        MatchItem* item;  // null for a node without an entry
        int32_t matchid;  // the entry's matchid when the order was made
    };

    // Every node depth-first, made again when it is not known.
    const std::vector<OrderedNode>& Order() const;
    void ForgetOrder() { m_orderKnown = false; }
    HTREEITEM Next(HTREEITEM node, UINT code) const;
    bool IsExpanded(HTREEITEM node) const;
    void Toggle(HTREEITEM node);
    // Deletes the node with its subtree and lets go of their entries.
    void DeleteNode(HTREEITEM node);
    std::string NodeText(const NodeStyle& style, MatchItem& item);
    void SetButtonImage(HTREEITEM node, const MatchItem& item);
    void SetRowBackground(HTREEITEM node, COLORREF colour);
    void Highlight(HTREEITEM node, bool on);
    void UpdateRepeatedMatch(int32_t itemid, int32_t matchid, const MatchStatus& status);
    void AddInstance(HTREEITEM group, MatchItem& groupItem, int32_t itemid, int32_t matchid, const MatchStatus& status);
    void OnClick(const NMTREEVIEWA& nm, bool doubleClick);
    void OnItemExpanded(const NMTREEVIEWA& nm);
    void OnMouseMove(POINT point);
    void OnKillFocus();
    void CallSink(HTREEITEM node, bool open);

    GameListStyle m_style;
    HIMAGELIST m_buttonImages = nullptr;
    HIMAGELIST m_iconImages = nullptr;
    std::vector<std::shared_ptr<MatchItem>> m_entries;
    std::map<HTREEITEM, std::shared_ptr<MatchItem>> m_items;  // the entry of every node
    std::map<int32_t, MatchStatus> m_matchTable;
    std::map<int32_t, int32_t> m_entryTypes;
    HTREEITEM m_hot = 0;
    bool m_captured = false;
    IActionSink* m_sink = nullptr;
    // The tree in order, the position of each entry in it, the first position of each matchid
    // and the match entries in order.
    mutable std::vector<OrderedNode> m_order;
    mutable std::unordered_map<const MatchItem*, size_t> m_positionOf;
    mutable std::unordered_map<int32_t, size_t> m_firstOfMatch;
    mutable std::vector<MatchItem*> m_matchEntries;
    mutable bool m_orderKnown = false;
};
