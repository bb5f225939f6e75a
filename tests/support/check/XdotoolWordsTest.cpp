// The display tests' xdotool runs without a shell: their argument lines are split as the shell would.
#include "tools/testkit/Xdotool.h"

#include <gtest/gtest.h>

namespace {

TEST(XdotoolWordsTest, ALineSplitsAsTheShellSplitsIt)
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ShellWords(c.line), c.words);
    }
}

}  // namespace
