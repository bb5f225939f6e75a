// The game client's command line: its last "'"-separated field names the room's game or none.
#include "lobby/process/GameClientStart.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The game a line names: its last field, as the game client reads it.
std::string GameOf(const std::string& line)
{
    return line.substr(line.rfind('\'') + 1);
}

TEST(GameClientStartTest, TheLineNamesTheRoomsGameOrNone)
{
    const std::string shellmode = "1'1'1'0'1'1'3'3'8'120";
    const std::string longMode = shellmode + "'" + std::string(250, '9');
    const struct {
        const char* what;
        std::string shellmode;
        const char* shortname;
        std::string line;  // empty: only the game it names is checked
        const char* game;
    } cases[] = {
        {"the room's game", shellmode, "Sample", "7'10000'1'1'1'0'1'1'3'3'8'120'Sample", "Sample"},
        {"a name holding the separator", shellmode, "Sample'Other", "7'10000'1'1'1'0'1'1'3'3'8'120'", ""},
        {"a name leaving the game folder", shellmode, "../Other", "7'10000'1'1'1'0'1'1'3'3'8'120'", ""},
        {"a line the limit would cut inside the name", std::string(240, '1'), "SampleGame", "", ""},
        {"a line the limit would cut inside the shell mode", longMode, "Sample", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string line = FormatShellArgs(7, 10000, c.shellmode.c_str(), c.shortname);
        EXPECT_LE(line.size(), 255u);
        EXPECT_EQ(GameOf(line), c.game) << line;
        if (!c.line.empty()) {
            EXPECT_EQ(line, c.line);
        }
    }
}

}  // namespace
