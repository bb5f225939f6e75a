// Reads the area's game-list file ("<area>.gl") into match items, depth first, node by node.
#pragma once

#include "MatchItem.h"
#include "lobby/rooms/treelist/TreeListDefs.h"

#include <memory>
#include <string>
#include <vector>

class CLuaConfig;

// What the reader needs of the tree that shows the entries. Called on the UI thread.
class IGameListNodes {
public:
    virtual ~IGameListNodes() = default;
    // A node for the item as the last child of parent (TVI_ROOT: the top level); its handle.
    virtual HTREEITEM InsertMatchItem(const std::shared_ptr<MatchItem>& item, HTREEITEM parent) = 0;
    virtual void ExpandNode(HTREEITEM node) = 0;
    // The game's 16 x 16 icon added from its bitmap file (program path), or -1 when it does not load.
    virtual int AddGameIcon(const std::string& bitmapPath) = 0;
};

// One pass over one game-list file. Items are shared: the tree holds one reference, rooms and
// dialogs that keep an entry hold their own, so none outlives its record.
class CGameListReader {
public:
    explicit CGameListReader(IGameListNodes& nodes) : m_nodes(nodes) {}

    // Runs the file and reads its eight top-level entries (a missing one is skipped); false when
    // the file is missing or fails to run.
    bool Read(const std::string& path);
    // The configured entries in reading order.
    const std::vector<std::shared_ptr<MatchItem>>& Entries() const { return m_entries; }

    // "%s%ld.gl" of the program folder and the area number.
    static std::string GameListPath(int32_t areaId);

private:
    // Reads entry key and, recursively, its children; false when the entry does not exist.
    bool ReadEntry(CLuaConfig& config, const std::string& key, HTREEITEM parent);
    void ReadIcon(MatchItem& item);

    IGameListNodes& m_nodes;
    std::vector<std::shared_ptr<MatchItem>> m_entries;
};
