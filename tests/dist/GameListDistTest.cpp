// The default install's game list: every entry that starts a game client gives it a command line
// the game client takes.
#include "lobby/process/GameClientStart.h"
#include "lobby/rooms/GameListReader.h"
#include "parvio/ShellArgs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Entries : public IGameListNodes {
public:
    HTREEITEM InsertMatchItem(const std::shared_ptr<MatchItem>& item, HTREEITEM) override
    {
        items.push_back(item);
        return static_cast<HTREEITEM>(items.size());
    }
    void ExpandNode(HTREEITEM) override {}
    int AddGameIcon(const std::string&) override { return -1; }
    std::vector<std::shared_ptr<MatchItem>> items;
};

// A match (types 1 and 2) runs its game client in match mode (play mode 0), a room in table mode.
TEST(GameListDistTest, EveryGameEntryStartsAGameClientThatTakesItsCommandLine)
{
    Entries entries;
    CGameListReader reader(entries);
    ASSERT_TRUE(reader.Read(std::string(HALL_DIR) + "/1.gl"));
    int games = 0;
    for (const auto& entry : entries.items) {
        const MatchInfo& info = entry->info;
        if (info.shortname[0] == '\0')
            continue;  // a group or a service: no game client
        ++games;
        SCOPED_TRACE(info.itemid);
        const ShellArgs args = ParseShellArgs(FormatShellArgs(info.itemid, 10000, info.shellmode, info.shortname));
        EXPECT_TRUE(args.stored) << info.shellmode;
        EXPECT_EQ(args.gamename, info.shortname);
        const bool match = info.type == 1 || info.type == 2;
        EXPECT_EQ(args.playmode == 0, match) << info.shellmode;
    }
    EXPECT_GE(games, 3);
}

}  // namespace
