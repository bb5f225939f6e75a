// The run script builds what running the lobby needs, the whole program folder and the development
// hall, and none of the tests and benchmarks.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// The lines a command prints, empty when it failed.
std::set<std::string> Lines(const std::string& command)
{
    std::set<std::string> lines;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, pipe)) {
            std::string text = line;
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            lines.insert(text);
        }
        if (pclose(pipe) != 0)
            lines.clear();
    }
    return lines;
}

// The targets the script's build line names ("--target a b").
std::string ScriptTargets()
{
    std::ifstream script(SOURCE_DIR "/tools/run.sh");
    std::stringstream text;
    text << script.rdbuf();
    std::smatch match;
    const std::string all = text.str();
    return std::regex_search(all, match, std::regex("cmake --build [^\\n]*--target ([^\\n]+)")) ? match[1].str() : "";
}

TEST(RunScriptTest, BuildsTheWholeProgramFolderAndTheHallAndNoTestOrBenchmark)
{
    const std::string targets = ScriptTargets();
    ASSERT_FALSE(targets.empty()) << "the script builds everything";
    // Every file the targets need, as the nodes of the build graph ("label=\"file\"").
    std::set<std::string> needed;
    const std::regex label("label=\"([^\"]+)\"");
    for (const std::string& line : Lines("ninja -C " BUILD_DIR " -t graph " + targets)) {
        std::smatch match;
        if (std::regex_search(line, match, label))
            needed.insert(match[1].str());
    }
    ASSERT_FALSE(needed.empty()) << targets;
    EXPECT_TRUE(needed.count("bin/devhall"));
    // Every file the build writes into the program folder comes with them.
    for (const std::string& line : Lines("ninja -C " BUILD_DIR " -t targets all")) {
        if (line.rfind("hall/", 0) != 0)
            continue;
        EXPECT_TRUE(needed.count(line.substr(0, line.find(':')))) << line;
    }
    for (const std::string& file : needed)
        EXPECT_TRUE(file.find("gtest") == std::string::npos && file.find("benchmark") == std::string::npos) << file;
}

}  // namespace
