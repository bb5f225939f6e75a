// Tests of the global configuration: its two files, its defaults, its message box and its threads.
#include "foundation/config/GlobalConfig.h"
#include "foundation/base/MessageBoxHook.h"
#include "tools/testkit/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks how CGlobalConfig answers from stringtable.dat and baseconfig.dat. The fixture gives each
// of its tests a new program folder and diverts message boxes into g_boxes, so a test writes its
// files, calls Init or Load, then compares the getters and the recorded boxes. CGlobalConfig is
// reached through static calls and keeps its state between tests in one process, so tests must not
// assume built-in values. The check of the defaults therefore runs in a process of its own.
std::vector<std::string> g_boxes;

// The hook receives only texts and no pointer to the fixture, so the record has to live in a
// global.
void RecordBox(const char* text, const char*)
{
    g_boxes.push_back(text);
}

class GlobalConfigTest : public ::testing::Test {
protected:
    GlobalConfigTest()
    {
        g_boxes.clear();
        SetMessageBoxHook(RecordBox);
    }
    ~GlobalConfigTest() override
    {
        SetMessageBoxHook(nullptr);
        // Leave an empty configuration behind for the next test.
        CGlobalConfig::Load();
    }

    TempProgramFolder m_folder;
};

// A Lua chunk: nested tables become dotted paths, so hall.title is asked for as
// "config.hall.title".
const char kStringTable[] = R"(
config = {
    areaid = 430000,
    mainsite = "http://www.example.test",
    hall = { title = "Hall", advert = "/ad.html" },
}
)";

TEST_F(GlobalConfigTest, OnlyTheStringTableAnswers)
{
    m_folder.WriteFile("stringtable.dat", kStringTable);
    m_folder.WriteFile("baseconfig.dat", R"(
        config = { areaid = 5, syncaddress = "http://sync.test/baseconfig.dat", updateversion = "2.0.0.1",
                   stringtableaddress = "http://sync.test/st.zip", stringtableversion = "7" }
    )");
    EXPECT_TRUE(CGlobalConfig::Init());
    EXPECT_TRUE(g_boxes.empty());
    // Both files define config.areaid; 430000 rather than 5 shows that the base file does not
    // override the string table.
    EXPECT_EQ(CGlobalConfig::GetInt("config.areaid", 0), 430000);
    // A number is not converted to text: the string getter answers empty for it.
    EXPECT_EQ(CGlobalConfig::GetString("config.areaid"), "");
    EXPECT_EQ(CGlobalConfig::GetString("config.hall.title"), "Hall");
    // This key stands only in the base file, whose values come through the dedicated getters
    // below, not by path.
    EXPECT_EQ(CGlobalConfig::GetString("config.updateversion"), "");
    EXPECT_EQ(CGlobalConfig::GetLink("config.mainsite", "config.hall.advert"), "http://www.example.test/ad.html");
    // A missing site adds nothing, so the link is the bare path.
    EXPECT_EQ(CGlobalConfig::GetLink("config.nosite", "config.hall.advert"), "/ad.html");

    // A loaded base file without a key empties that text: the built-in default is not kept.
    EXPECT_EQ(CGlobalConfig::GetLobbyVersion(), "");
    EXPECT_EQ(CGlobalConfig::GetUpdateVersion(), "2.0.0.1");
    EXPECT_EQ(CGlobalConfig::GetSyncAddress(), "http://sync.test/baseconfig.dat");
    EXPECT_EQ(CGlobalConfig::GetStringTableAddress(), "http://sync.test/st.zip");
    EXPECT_EQ(CGlobalConfig::GetStringTableVersion(), "7");
}

TEST_F(GlobalConfigTest, WithoutBaseFileTheVersionsStayAsTheyWere)
{
    // In a fresh process the texts are the built-in defaults; a missing base file never touches them.
    const std::string lobby = CGlobalConfig::GetLobbyVersion();
    // Saved rather than compared with literals, because an earlier test in this process may have
    // loaded a base file.
    const std::string update = CGlobalConfig::GetUpdateVersion();
    const std::string sync = CGlobalConfig::GetSyncAddress();
    m_folder.WriteFile("stringtable.dat", kStringTable);
    EXPECT_TRUE(CGlobalConfig::Load());
    EXPECT_EQ(CGlobalConfig::GetLobbyVersion(), lobby);
    EXPECT_EQ(CGlobalConfig::GetUpdateVersion(), update);
    EXPECT_EQ(CGlobalConfig::GetSyncAddress(), sync);
}

// The built-in defaults, seen in a fresh process whatever ran before in this one.
TEST(GlobalConfigDefaults, VersionsStartAsBuiltIn)
{
    // A merely forked child would inherit whatever earlier tests had loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // runs the check in a freshly started process
    // The child reports through its exit code: 0 only if both versions match.
    EXPECT_EXIT(
        {
            const bool builtIn = CGlobalConfig::GetLobbyVersion() == "1.0.0.1" &&
                CGlobalConfig::GetUpdateVersion() == "1.0.0.1";
            std::exit(builtIn ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(GlobalConfigTest, BrokenStringTableShowsTheBoxAndAnswersDefaults)
{
    // Three failures: no file, a syntax error and a call that fails at run time. The cast gives
    // the list one element type, which a bare nullptr would prevent.
    for (const char* content : {static_cast<const char*>(nullptr), "config = {", "os.execute('true')"}) {
        SCOPED_TRACE(content ? content : "missing");
        std::remove((m_folder.Path() + "stringtable.dat").c_str());
        if (content)
            m_folder.WriteFile("stringtable.dat", content);
        g_boxes.clear();
        EXPECT_FALSE(CGlobalConfig::Load());
        EXPECT_TRUE(CGlobalConfig::Init());
        // Load and Init together leave two boxes, although Init still returns true. ASSERT stops
        // here before g_boxes[0] could be read from an empty vector.
        ASSERT_EQ(g_boxes.size(), 2u);
        EXPECT_EQ(g_boxes[0], "stringtable.dat文件损坏，请重新安装大厅");
        EXPECT_EQ(CGlobalConfig::GetInt("config.areaid", 0), 0);
        EXPECT_EQ(CGlobalConfig::GetString("config.hall.title"), "");
        EXPECT_EQ(CGlobalConfig::GetLink("config.mainsite", "config.hall.advert"), "");
    }
}

TEST_F(GlobalConfigTest, GettersAreSafeFromSeveralThreads)
{
    m_folder.WriteFile("stringtable.dat", kStringTable);
    // Loading finishes before the threads start, so only concurrent reads are exercised.
    ASSERT_TRUE(CGlobalConfig::Load());
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    // Four threads times 500 rounds times two lookups makes 4000 reads.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&wrong] {
            for (int i = 0; i < 500; ++i) {
                if (CGlobalConfig::GetInt("config.areaid", 0) != 430000)
                    ++wrong;
                if (CGlobalConfig::GetString("config.hall.title") != "Hall")
                    ++wrong;
            }
        });
    // Joining comes before the count is read; destroying a joinable std::thread would terminate
    // the process.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
