// The development web site as the lobby's services meet it: its public-address page answers with
// the caller's address in the form the lobby reads, the default configuration names it, and every
// page leads back to the home page.
#include "foundation/config/LuaConfig.h"
#include "lobby/startup/PublicAddressLookup.h"
#include "tools/testkit/DevSite.h"
#include "tools/testkit/TempProgramFolder.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct Reply {
    long status = 0;
    std::string type;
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
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
        char* type = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
        reply.type = type ? type : "";
    }
    curl_easy_cleanup(curl);
    return reply;
}

TEST(DevSitePublicAddressTest, ThePagePutsTheCallersAddressWhereBothOfTheLobbysReadersFindIt)
{
    CLuaConfig table;
    ASSERT_TRUE(table.LoadFile(HALL_DIR "/stringtable.dat"));
    std::string page;
    ASSERT_TRUE(table.GetString("config.ipquery.page", &page));
    ASSERT_EQ(0u, page.rfind(DevSite::DefaultUrl(), 0)) << page << " is not on the development site";

    TempProgramFolder folder;
    DevSite site(BUILD_DIR, folder.Path() + "site/");
    ASSERT_TRUE(site.IsRunning());
    const Reply reply = Fetch(site.Url() + page.substr(DevSite::DefaultUrl().size()));
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.type, "text/html; charset=gbk");
    // The start-up lookup (the system facts, the enter-room request) and the room settings.
    EXPECT_EQ(ParsePublicIpPage(reply.body), "127.0.0.1");
    EXPECT_EQ(ParseRoomOptionIpPage(reply.body), "[127.0.0.1]");
}

TEST(DevSitePublicAddressTest, EveryPageOfTheSiteLeadsBackToTheHomePage)
{
    const std::filesystem::path site = DevSite::SourceDir(BUILD_DIR) + "/dist/site";
    int pages = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(site)) {
        const std::filesystem::path path = entry.path();
        // The advert band, 320 by 50 pixels, is a link itself.
        if (path.extension() != ".html" || path.filename() == "ad.html" || path.filename() == "index.html")
            continue;
        ++pages;
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        const std::string home = path.parent_path() == site ? "href=\"index.html\"" : "href=\"../index.html\"";
        EXPECT_NE(text.str().find(home), std::string::npos) << path << " has no way back";
    }
    EXPECT_GE(pages, 10);
}

}  // namespace
