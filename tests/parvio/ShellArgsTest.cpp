// Tests of the game client's command line.
#include "parvio/ShellArgs.h"

#include <gtest/gtest.h>

namespace {

// The apostrophes split the line into fields, and their number decides what is stored. An empty
// line gives the defaults, with moduleparam 120; eleven or twelve fields give 108.
TEST(ShellArgsTest, FieldsAreStoredByTheirCount)
{
    const ShellArgs def = ParseShellArgs("");
    EXPECT_TRUE(def.stored);
    EXPECT_EQ(def.matchid, 50006);
    EXPECT_EQ(def.lobbyport, 9997);
    EXPECT_EQ(def.playmode, 2);
    EXPECT_EQ(def.advertlayout, 1);
    EXPECT_EQ(def.playerlayout, 1);
    EXPECT_EQ(def.proplayout, 0);
    EXPECT_EQ(def.chatlayout, 1);
    EXPECT_EQ(def.chatinputflag, 1);
    EXPECT_EQ(def.chatbuttons, "3,3");
    EXPECT_EQ(def.chatinterval, 8);
    EXPECT_EQ(def.moduleparam, 120);
    EXPECT_EQ(def.gamename, "KXR");

    // Fields nine and ten are joined with a comma into chatbuttons. The eleventh is the game name,
    // so no field is left for chatinterval, which keeps 8; in the twelve-field line it takes the
    // field before the name.
    const ShellArgs eleven = ParseShellArgs("1'2'3'4'5'6'7'8'9'10'11");
    EXPECT_EQ(eleven.matchid, 1);
    EXPECT_EQ(eleven.chatinputflag, 8);
    EXPECT_EQ(eleven.chatbuttons, "9,10");
    EXPECT_EQ(eleven.gamename, "11");
    EXPECT_EQ(eleven.chatinterval, 8);
    EXPECT_EQ(eleven.moduleparam, 108);

    const ShellArgs twelve = ParseShellArgs("1'2'0'1'1'0'1'1'3'3'5'G");
    EXPECT_EQ(twelve.playmode, 0);
    EXPECT_EQ(twelve.chatinterval, 5);
    EXPECT_EQ(twelve.moduleparam, 108);
    EXPECT_EQ(twelve.gamename, "G");

    // A number is read up to its first non-digit: "12abc" gives 12 and "x" gives 0. Empty fields
    // still count.
    const ShellArgs lenient = ParseShellArgs("12abc'x''''''''''G");
    EXPECT_EQ(lenient.matchid, 12);
    EXPECT_EQ(lenient.lobbyport, 0);
    EXPECT_EQ(lenient.chatbuttons, ",");
}

TEST(ShellArgsTest, OtherCountsAndNamesThatLeaveTheFolderStoreNothing)
{
    // Fourteen and three fields are wrong counts; the other lines have eleven fields but a bad or
    // empty name. Nothing is kept in part: matchid stays 0, not 1.
    for (const char* line : {"1'2'3'4'5'6'7'8'9'10'11'12'13'14", "1'2'3", "1'2'3'4'5'6'7'8'9'10'..",
                             "1'2'3'4'5'6'7'8'9'10'../x", "1'2'3'4'5'6'7'8'9'10'a\\b", "1'2'3'4'5'6'7'8'9'10'"}) {
        const ShellArgs args = ParseShellArgs(line);
        EXPECT_FALSE(args.stored) << line;
        EXPECT_EQ(args.matchid, 0) << line;
        EXPECT_EQ(args.chatinterval, 8) << line;
        EXPECT_EQ(args.moduleparam, 108) << line;
        EXPECT_TRUE(args.gamename.empty()) << line;
    }
}

}  // namespace
