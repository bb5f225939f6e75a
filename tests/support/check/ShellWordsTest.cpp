// Command lines split as the shell splits them: the display tests' xdotool runs and the layering
// test's reading of the build's commands.
#include "tools/testkit/ShellWords.h"

#include <gtest/gtest.h>

namespace {

TEST(ShellWordsTest, ALineSplitsAsTheShellSplitsIt)
{
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"getactivewindow", {"getactivewindow"}},
        {"  click 1   mousemove_relative 1 0 ", {"click", "1", "mousemove_relative", "1", "0"}},
        {"search --all --onlyvisible --pid 42 --name '^大厅 登录$'",
         {"search", "--all", "--onlyvisible", "--pid", "42", "--name", "^大厅 登录$"}},
        {"type --delay 30 'it'\\''s'", {"type", "--delay", "30", "it's"}},
        {"type ''", {"type", ""}},
        {"type \"a \\\"b\\\" $c\"", {"type", "a \"b\" $c"}},
        {"type a\\ b", {"type", "a b"}},
        {"-DDIR=\\\"/a b/\\\" \"x\\y\"", {"-DDIR=\"/a", "b/\"", "x\\y"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ShellWords(c.line), c.words);
    }
}

}  // namespace
