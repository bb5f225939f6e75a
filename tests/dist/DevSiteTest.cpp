// The development web site as tools/site.sh serves it: every page the default configuration and
// game list name, with every link of those pages, and the update files the build published, which
// the lobby's update check finds current and the real Updater installs as the build made them.
#include "foundation/config/IniReader.h"
#include "foundation/config/LuaConfig.h"
#include "lobby/liveupdate/LiveUpdateImpl.h"
#include "tools/testkit/DevSite.h"
#include "tools/testkit/ScopedRuntimeFolder.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/fixtures/WinTestApp.h"
#include "tests/updater/app/UpdateResultSink.h"
#include "tools/testkit/UpdaterFiles.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr int kWaitMs = 40000;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The status and body of a GET; status 0 when the transfer failed.
struct Reply {
    long status = 0;
    std::string body;
};
Reply Fetch(const std::string& url)
{
    Reply reply;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* body) {
            static_cast<std::string*>(body)->append(data, size * count);
            return size * count;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_cleanup(curl);
    return reply;
}

// A link of a page made whole: an address of its own, or a path beside the page ("../" climbs).
std::string Resolve(const std::string& page, const std::string& link)
{
    if (link.rfind("http://", 0) == 0 || link.rfind("https://", 0) == 0)
        return link;
    std::string base = page.substr(0, page.rfind('/') + 1);
    std::string rest = link;
    while (rest.rfind("../", 0) == 0) {
        rest.erase(0, 3);
        base = base.substr(0, base.rfind('/', base.size() - 2) + 1);
    }
    return base + rest;
}

class DevSiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureWinApp();
        ASSERT_TRUE(m_site.IsRunning()) << "tools/site.sh did not serve";
    }
    void TearDown() override
    {
        if (m_live) {
            m_live->CloseUpdater(0);
            PumpFor(200);
            m_live->ClosePipe();
            m_live->Release();
        }
    }
    // The default configuration's address on the test's site.
    std::string OnSite(const std::string& address) const
    {
        EXPECT_EQ(0u, address.rfind(DevSite::DefaultUrl(), 0)) << address << " is not on the development site";
        return m_site.Url() + address.substr(std::min(address.size(), DevSite::DefaultUrl().size()));
    }
    // A live-update controller of the program folder that asks the site.
    CLiveUpdate* Controller()
    {
        m_live = static_cast<CLiveUpdate*>(CreateLiveUpdate());
        m_live->SetSink(&m_sink);
        m_live->AddUpdateServer(m_site.Url(), 0, 0);
        return m_live;
    }
    void InstallBuiltVersions()
    {
        fs::create_directories(m_folder.Path() + "config");
        fs::copy_file(HALL_DIR "/config/versions.dat", m_folder.Path() + "config/versions.dat");
    }

    ScopedRuntimeFolder m_runtime;
    TempProgramFolder m_folder;
    DevSite m_site{BUILD_DIR, m_folder.Path() + "site/"};
    UpdateResultSink m_sink;
    CLiveUpdate* m_live = nullptr;
};

TEST_F(DevSiteTest, EveryPageTheDefaultConfigurationNamesIsServedAndNoneOfItsLinksIsBroken)
{
    CLuaConfig table;
    ASSERT_TRUE(table.LoadFile(HALL_DIR "/stringtable.dat"));
    const auto value = [&](const char* key) {
        std::string text;
        EXPECT_TRUE(table.GetString(key, &text)) << key;
        return text;
    };
    const std::string site = value("config.mainsite");
    std::vector<std::string> pages = {site};
    for (const char* path : {"config.hall.home", "config.hall.advert", "config.hall.help", "config.hall.customcare",
                             "config.hall.coinin", "config.register.agree"})
        pages.push_back(site + value(path));  // the site and path keys joined, as the lobby joins them
    for (const char* whole : {"config.hall.tobevip", "config.hall.vipprivilege", "config.pay.mainsite",
                              "config.link.intro", "config.chargecard.link", "config.novicecard.novicecardlink"})
        pages.push_back(value(whole));
    const std::string gameList = ReadAll(HALL_DIR "/1.gl");
    const std::regex intro("intro = \"([^\"]+)\"");
    for (auto it = std::sregex_iterator(gameList.begin(), gameList.end(), intro); it != std::sregex_iterator(); ++it)
        pages.push_back((*it)[1]);
    ASSERT_EQ(15u, pages.size()) << "the game list names its introduction pages";

    std::set<std::string> fetched;
    const std::regex link("(?:href|src)=\"([^\"#]*)[^\"]*\"");
    for (const std::string& page : pages) {
        const std::string url = OnSite(page);
        const Reply reply = Fetch(url);
        ASSERT_EQ(200, reply.status) << url;
        EXPECT_NE(reply.body.find("<title>"), std::string::npos) << url << " is a titled page";
        for (auto it = std::sregex_iterator(reply.body.begin(), reply.body.end(), link); it != std::sregex_iterator();
             ++it) {
            const std::string target = Resolve(url, (*it)[1]);
            if ((*it)[1].length() == 0 || !fetched.insert(target).second)
                continue;
            EXPECT_EQ(200, Fetch(target).status) << target << ", linked from " << url;
        }
    }
    EXPECT_GE(fetched.size(), 10u) << "the pages link each other and their style";
}

TEST_F(DevSiteTest, TheLobbysUpdateCheckFindsTheInstalledLobbyAndGamesCurrent)
{
    InstallBuiltVersions();
    CLiveUpdate* live = Controller();
    // The lobby compares the version its update server publishes with the one installed.
    const Reply published = Fetch(m_site.Url() + "Update/Lobby/lobbyversion.ini");
    ASSERT_EQ(200, published.status);
    const std::string file = m_folder.WriteFile("lobbyversion.ini", published.body);
    CIniReader ini(file);
    ASSERT_TRUE(ini.ReadFile());
    std::string version, checksum;
    live->GetInstalledVersion("Lobby", &version, &checksum);
    EXPECT_EQ(ini.GetValue("lobby", "version", ""), version);
    EXPECT_FALSE(version.empty());

    // A game the manifest does not list is described by the site, and is current as installed.
    EXPECT_EQ(LIVEUPDATE_UP_TO_DATE, live->UpdateModule("", "Sample", 0));
    // The manifest installed with the lobby says the same.
    ASSERT_TRUE(live->LoadManifest(HALL_DIR "/gameversioncombine.zip"));
    EXPECT_EQ(LIVEUPDATE_UP_TO_DATE, live->UpdateModule("", "Sample", 0));
}

TEST_F(DevSiteTest, AForcedUpdateFromTheSiteInstallsTheGameAsTheBuildMadeIt)
{
    InstallBuiltVersions();
    InstallUpdaterFiles(HALL_DIR "/", m_folder.Path());
    CLiveUpdate* live = Controller();
    ASSERT_TRUE(live->OpenPipeServer());

    ASSERT_EQ(LIVEUPDATE_QUEUED, live->UpdateModule("", "Sample", 1));
    ASSERT_TRUE(PumpUntil([&] { return !m_sink.results.empty(); }, kWaitMs));
    ASSERT_EQ(1u, m_sink.results[0].size());
    EXPECT_EQ(0, m_sink.results[0][0].status) << m_sink.results[0][0].statusText;
    const fs::path built = HALL_DIR "/game/Sample";
    int files = 0;
    for (const auto& item : fs::recursive_directory_iterator(built)) {
        const std::string name = fs::relative(item.path(), built).string();
        if (!item.is_regular_file() || name.front() == '.')
            continue;
        ++files;
        EXPECT_EQ(ReadAll(item.path().string()), m_folder.ReadFile("game/Sample/" + name)) << name;
    }
    EXPECT_GE(files, 10);
    EXPECT_EQ(LIVEUPDATE_UP_TO_DATE, live->UpdateModule("", "Sample", 0)) << "recorded as installed";
}

}  // namespace
