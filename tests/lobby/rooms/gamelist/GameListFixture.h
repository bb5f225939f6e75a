// A game-list panel built from fixture files in a temporary program folder, with a recording sink.
#pragma once

#include "foundation/config/GlobalConfig.h"
#include "lobby/rooms/gamelist/DlgGameList.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/fixtures/WinTestApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every choice the list hands over: the entry's item id and the open flag.
class SinkRecorder : public IActionSink {
public:
    void OnScriptAction(GameListNode, MatchItem* entry, bool open) override
    {
        calls.emplace_back(entry ? entry->info.itemid : 0, open);
    }
    std::vector<std::pair<int32_t, bool>> calls;
};

class GameListTest : public WinTest {
protected:
    // The panel reads "0.gl" (no area configured) and the style file of the program folder. The
    // configuration is loaded again: an earlier test of the same process may have left an area.
    void Build(const std::string& gameList, const std::string& styles, int height = 500)
    {
        folder.WriteFile("stringtable.dat", "config = { }");
        ASSERT_TRUE(CGlobalConfig::Load());
        folder.WriteFile("0.gl", gameList);
        folder.WriteFile("gameliststyle.dat", styles);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP, RECT{0, 0, 362, height}, nullptr, 0));
        panel = new CDlgGameList();
        ASSERT_TRUE(panel->Create(CDlgGameList::IDD, &parent));
        panel->MoveWindow(0, 0, 362, height);
        panel->GetList().SetSink(&sink);
    }
    void TearDown() override { parent.DestroyWindow(); }  // the panel deletes itself with it

    CGameList& List() { return panel->GetList(); }
    HTREEITEM Node(int32_t itemid) { return List().FindItemByItemId(itemid); }
    MatchItem& Item(int32_t itemid) { return *List().GetItemData(Node(itemid)); }
    std::string Text(HTREEITEM node, int column = 2)
    {
        char buffer[200] = {};
        TVITEMA get{};
        get.mask = TVIF_TEXT | TLIF_COLUMN;
        get.hItem = node;
        get.pszText = buffer;
        get.cchTextMax = sizeof buffer;
        get.cChildren = column;
        List().SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get));
        return buffer;
    }
    int Image(HTREEITEM node, int column)
    {
        TVITEMA get{};
        get.mask = TVIF_IMAGE | TLIF_COLUMN;
        get.hItem = node;
        get.cChildren = column;
        List().SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get));
        return get.iImage;
    }
    COLORREF Back(HTREEITEM node, int column = 2)
    {
        return static_cast<COLORREF>(List().SendMessage(TLM_GETCELLBKCOLOR, node, column));
    }
    COLORREF Ink(HTREEITEM node, int column = 2)
    {
        return static_cast<COLORREF>(List().SendMessage(TLM_GETCELLTEXTCOLOR, node, column));
    }
    std::vector<HTREEITEM> Children(HTREEITEM node)
    {
        std::vector<HTREEITEM> out;
        for (HTREEITEM h = List().SendMessage(TVM_GETNEXTITEM, TVGN_CHILD, node); h;
             h = List().SendMessage(TVM_GETNEXTITEM, TVGN_NEXT, h))
            out.push_back(h);
        return out;
    }
    bool Expanded(HTREEITEM node) { return List().SendMessage(TVM_GETITEMSTATE, node, TVIS_EXPANDED) & TVIS_EXPANDED; }
    int RowHeight() { return static_cast<int>(List().SendMessage(TVM_GETITEMHEIGHT)); }
    // The middle of the node's row in the column (0 expander, 2 name, 3 button) in list coordinates.
    POINT At(HTREEITEM node, int column)
    {
        const int row = static_cast<int>(List().SendMessage(TLM_GETROWOFITEM, 0, node));
        const int x[] = {0, 8, 100, 16 + 300 + 18};
        return POINT{x[column], row * RowHeight() + RowHeight() / 2};
    }
    void Click(HTREEITEM node, int column, bool twice = false)
    {
        const POINT p = At(node, column);
        List().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        List().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        if (twice) {
            List().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
            List().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        }
    }

    TempProgramFolder folder;
    CWnd parent;
    CDlgGameList* panel = nullptr;
    SinkRecorder sink;
};
