// Tests of the game-list file and style file readers against fixture files in a program folder.
#include "lobby/rooms/GameListReader.h"
#include "lobby/rooms/GameListStyle.h"
#include "tools/testkit/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <fstream>
#include <cstdlib>
#include <map>
#include <string>

namespace gamelistreader {

// Records the tree the reader builds: each node's item, its parent and whether it was expanded.
class NodeRecorder : public IGameListNodes {
public:
    HTREEITEM InsertMatchItem(const std::shared_ptr<MatchItem>& item, HTREEITEM parent) override
    {
        items.push_back(item);
        parents.push_back(parent);
        return static_cast<HTREEITEM>(items.size());
    }
    void ExpandNode(HTREEITEM node) override { expanded.push_back(node); }
    int AddGameIcon(const std::string& bitmapPath) override
    {
        iconPaths.push_back(bitmapPath);
        return bitmapPath == "game/Vava/Vava.bmp" ? 11 : -1;
    }
    // Item ids in reading order, with their parents' ids (0 at the top level).
    std::vector<std::pair<int32_t, int32_t>> Tree() const
    {
        std::vector<std::pair<int32_t, int32_t>> tree;
        for (size_t i = 0; i < items.size(); ++i)
            tree.emplace_back(items[i]->info.itemid, parents[i] == TVI_ROOT ? 0 : items[parents[i] - 1]->info.itemid);
        return tree;
    }
    const MatchItem& ById(int32_t id) const
    {
        for (auto& item : items)
            if (item->info.itemid == id)
                return *item;
        throw std::out_of_range("no item");
    }

    std::vector<std::shared_ptr<MatchItem>> items;
    std::vector<HTREEITEM> parents;
    std::vector<HTREEITEM> expanded;
    std::vector<std::string> iconPaths;
};

const char* const kGameList = R"(
gamelist01 = {
  match01 = { id = 1, name = "棋牌游戏",
    match01 = { id = 11, type = 3, name = "房间甲", maxplayers = 30, intro = "http://127.0.0.1/intro.html",
                shortname = "Vava", iconid = 4, style = "room", gameid = 7,
                serverip = { postserver = "127.0.0.1:9001", targetserver = "127.0.0.1:9002" },
                lottery = true, defaulttext = "欢迎", isrobot = 1, standuptime = 90 },
    match02 = { id = 12, type = 4, name = "房间乙", maxplayers = 0, intro = "12", shortname = "Other", iconid = 4 },
    match04 = { id = 14, type = 5, name = "不读" },
  },
  match03 = { id = 3, type = 10, maxplayers = -5, intro = "",
    match01 = { id = 0, name = "零号",
      match01 = { id = 31, name = "零号之子" } },
    match02 = { id = 32, type = 1 } },  -- hidden behind the missing first child
  match04 = { id = 4, type = 2, name = "%s" },
  match05 = { id = 5, type = 1, name = "%%NAME%%", shortname = "../x" },
}
)";

TEST(GameListReaderTest, ReadsEntriesDepthFirstSkippingGapsAtTheTopAndStoppingAtAMissingChild)
{
    TempProgramFolder folder;
    const std::string path = folder.WriteFile("7.gl", kGameList);
    EXPECT_EQ(CGameListReader::GameListPath(7), path);
    NodeRecorder nodes;
    CGameListReader reader(nodes);
    ASSERT_TRUE(reader.Read(path));
    // match02 of the top level is missing, match03 and after are read; under entry 1 the missing
    // third child hides the fourth; an id of 0 hides the entry and its children.
    const std::vector<std::pair<int32_t, int32_t>> tree = {{1, 0}, {11, 1}, {12, 1}, {3, 0}, {4, 0}, {5, 0}};
    EXPECT_EQ(nodes.Tree(), tree);
    EXPECT_EQ(nodes.expanded.size(), nodes.items.size());
    EXPECT_EQ(nodes.expanded[0], 2u);  // a node is expanded after its children are read
    ASSERT_EQ(reader.Entries().size(), 6u);
    EXPECT_EQ(reader.Entries()[0]->info.itemid, 11);  // entries end in the order their reading ends
    EXPECT_EQ(reader.Entries()[2]->info.itemid, 1);
    EXPECT_EQ(reader.Entries()[0], nodes.items[1]);  // one record, shared
}

TEST(GameListReaderTest, EntryFieldsFollowTheirKeysLimitsAndDefaults)
{
    TempProgramFolder folder;
    NodeRecorder nodes;
    CGameListReader reader(nodes);
    ASSERT_TRUE(reader.Read(folder.WriteFile("1.gl", kGameList)));

    const MatchItem& room = nodes.ById(11);
    EXPECT_EQ(room.info.matchid, 0);  // a type-3 room waits for the match server's number
    EXPECT_EQ(room.liveStatus.itemid, 11);
    EXPECT_EQ(room.maxplayers, 30);
    EXPECT_STREQ(room.info.intro, "http://127.0.0.1/intro.html");
    EXPECT_STREQ(room.info.style, "room");
    EXPECT_EQ(room.info.gameid, 7);
    EXPECT_EQ(room.info.iconid, 11);  // the game's own bitmap wins over ".iconid"
    EXPECT_STREQ(room.info.postserver, "127.0.0.1:9001");
    EXPECT_STREQ(room.info.targetserver, "127.0.0.1:9002");
    EXPECT_TRUE(room.info.lottery);
    EXPECT_EQ(room.defaulttext, "欢迎");
    EXPECT_EQ(room.isrobot, 1);
    EXPECT_EQ(room.info.standuptime, 90);
    EXPECT_EQ(room.countdown, "00:00");

    const MatchItem& autoRoom = nodes.ById(12);
    EXPECT_EQ(autoRoom.info.matchid, 12);
    EXPECT_EQ(autoRoom.liveStatus.matchid, 12);
    EXPECT_EQ(autoRoom.maxplayers, 200);
    EXPECT_STREQ(autoRoom.info.intro, "");  // a numeric intro makes no address
    EXPECT_EQ(autoRoom.info.iconid, 4);  // no bitmap: ".iconid" stays
    EXPECT_FALSE(autoRoom.info.lottery);

    const MatchItem& kind10 = nodes.ById(3);
    EXPECT_EQ(kind10.info.matchid, 3);
    EXPECT_EQ(kind10.maxplayers, 200);
    EXPECT_EQ(nodes.ById(4).info.matchid, 0);
    // A short name that would leave the game folder names no icon.
    EXPECT_EQ(nodes.iconPaths, (std::vector<std::string>{"game/Vava/Vava.bmp", "game/Other/Other.bmp"}));
    EXPECT_STREQ(nodes.ById(4).info.name, "%s");  // names are data, never formats
}

TEST(GameListReaderTest, LongTextsAreCutToTheirFieldsInBytes)
{
    TempProgramFolder folder;
    const std::string longName(70, 'n'), longShort(12, 's'), longTitle(60, 't');
    NodeRecorder nodes;
    CGameListReader reader(nodes);
    ASSERT_TRUE(
        reader.Read(folder.WriteFile("1.gl",
                                     "gamelist01 = { match01 = { id = 9, name = '" + longName + "', shortname = '" +
                                         longShort + "', shelltitle = '" + longTitle + "' } }")));
    const MatchInfo& info = nodes.ById(9).info;
    EXPECT_EQ(std::string(info.name), longName.substr(0, 59));
    EXPECT_EQ(std::string(info.displayName), longName.substr(0, 59));
    EXPECT_EQ(std::string(info.shortname), longShort.substr(0, 9));
    EXPECT_EQ(std::string(info.shelltitle), longTitle.substr(0, 49));
}

TEST(GameListReaderTest, AMissingOrBrokenFileReadsNothing)
{
    TempProgramFolder folder;
    NodeRecorder nodes;
    CGameListReader reader(nodes);
    EXPECT_FALSE(reader.Read(CGameListReader::GameListPath(7)));
    EXPECT_FALSE(reader.Read(folder.WriteFile("2.gl", "gamelist01 = { match01 = ")));
    EXPECT_TRUE(reader.Read(folder.WriteFile("3.gl", "other = { match01 = { id = 1 } }")));
    EXPECT_TRUE(nodes.items.empty());
}

TEST(GameListStyleTest, ColourTexts)
{
    const std::map<std::string, COLORREF> cases = {
        {"255,128,0", 0x000080FF}, {"300,0,0", 44}, {"", 0}, {"1,2", 0x00000201}, {"a,2,3", 0x00030200},
    };
    for (const auto& [text, colour] : cases)
        EXPECT_EQ(ParseColourText(text), colour) << text;
}

TEST(GameListStyleTest, StylesAndColoursFromTheStyleFile)
{
    TempProgramFolder folder;
    GameListStyle styles;
    EXPECT_FALSE(styles.Load(folder.Path() + "gameliststyle.dat"));
    EXPECT_EQ(styles.FindStyle("room"), nullptr);
    ASSERT_TRUE(styles.Load(folder.WriteFile("gameliststyle.dat", R"(
style = {
  color = { clr01 = "0,0,0", clr02 = "255,255,255", clr03 = "10,20,30" },
  style01 = "room,3,4,5,0,2,1,0,1",
  style02 = "group,6,,7,0,3,2,0,0",
  style03 = "short,1,2",
  style04 = "room,8,8,8,0,1,1,0,0",
}
)")));
    const NodeStyle* room = styles.FindStyle("room");
    ASSERT_NE(room, nullptr);  // the later style of the same name replaces the earlier
    EXPECT_EQ(room->expandedImage, 8);
    const NodeStyle* group = styles.FindStyle("group");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->expandedImage, 6);
    EXPECT_EQ(group->collapsedImage, 0);  // an empty field keeps its place
    EXPECT_EQ(group->iconImage, 7);
    EXPECT_EQ(group->backColour, 3);
    EXPECT_EQ(group->textColour, 2);
    EXPECT_EQ(group->bold, 0);
    const NodeStyle* shortStyle = styles.FindStyle("short");
    ASSERT_NE(shortStyle, nullptr);  // missing fields read as 0
    EXPECT_EQ(shortStyle->collapsedImage, 2);
    EXPECT_EQ(shortStyle->backColour, 0);
    EXPECT_EQ(styles.FindStyle("Room"), nullptr);  // names compare exactly
    EXPECT_EQ(styles.Colour(3), 0x001E140Au);
    EXPECT_EQ(styles.Colour(4), 0u);  // undefined index: black
    EXPECT_EQ(styles.DefaultStyle().backColour, 2);
    EXPECT_EQ(styles.DefaultStyle().textColour, 1);
}

TEST(GameListStyleTest, AStyleFromTheFirstDefinitionIsRead)
{
    TempProgramFolder folder;
    GameListStyle styles;
    ASSERT_TRUE(styles.Load(folder.WriteFile("gameliststyle.dat", "style = { style01 = 'room,3,4,5,0,2,1,0,1' }")));
    const NodeStyle* room = styles.FindStyle("room");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->expandedImage, 3);
    EXPECT_EQ(room->collapsedImage, 4);
    EXPECT_EQ(room->iconImage, 5);
    EXPECT_EQ(room->backColour, 2);
    EXPECT_EQ(room->textColour, 1);
    EXPECT_EQ(room->bold, 1);
}

// Loads the style file with the heap held to 400 MB beyond what the process has; 0 when it kept
// the fields the test writes.
int LoadStylesWithinAHeapLimit(const std::string& path)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    long dataKiB = 0;
    while (std::getline(status, line))
        if (line.rfind("VmData:", 0) == 0)
            dataKiB = std::stol(line.substr(7));
    const rlim_t limit = static_cast<rlim_t>(dataKiB) * 1024 + (400u << 20);
    const rlimit data{limit, limit};
    setrlimit(RLIMIT_DATA, &data);
    GameListStyle styles;
    const NodeStyle* room = styles.Load(path) ? styles.FindStyle("room") : nullptr;
    return room && room->bold == 1 && room->iconImage == 5 && styles.Colour(1) == 0x000080FFu ? 0 : 1;
}

// A style or colour text is read for its first nine or three fields; one of nothing but commas
// made a text per comma (16 MiB of commas took 1.1 GB).
TEST(GameListStyleTest, ATextOfManyCommasIsReadForTheFieldsUsed)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' shadow memory counts against a heap limit";
#endif
    TempProgramFolder folder;
    const std::string path = folder.WriteFile("gameliststyle.dat",
                                              "local c = string.rep(',', 2^24)\n"
                                              "style = { style01 = 'room,3,4,5,0,2,1,0,1' .. c,"
                                              " color = { clr01 = '255,128,0' .. c } }");
    EXPECT_EXIT(std::exit(LoadStylesWithinAHeapLimit(path)), ::testing::ExitedWithCode(0), "");
}

}  // namespace gamelistreader
