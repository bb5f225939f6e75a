// The package downloader against three loopback HTTP servers: fail-over, progress, cancel, packages.
#include "updater/TaskDownloader.h"
#include "updater/UpdateTask.h"
#include "updater/UpdateTaskManager.h"
#include "common/update/InstallLeftovers.h"

#include "tools/testkit/HttpTestServer.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/testkit/UpdateFixture.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

// It ends in a slash and starts without one: file names are appended directly, and request paths
// put a slash in front.
constexpr const char* kNet = "Update/Games/Vava/";

// A test calls AddServers, then MakeTask, then Serve. The task takes its servers when it is
// created, and m_byOrder, which tells the test which server plays which part, is filled from the
// task's own order.
class DownloadTest : public ::testing::Test {
protected:
    // Servers are handed to the manager in the order A, B, C; the task orders them its own way,
    // so the roles are given by the order the task will try them in.
    void AddServers(int count, const std::string& path = std::string())
    {
        for (int i = 0; i < count; ++i)
            m_manager.AddServer(UpdateServerEntry{"", m_servers[i].Url(path), 0, 0});
    }
    CUpdateTask& MakeTask(int32_t flags)
    {
        int32_t id = m_manager.CreateTask("Vava", "瓦瓦", 0, std::string(kNet) + "Vava.xml.zip", kNet, "game\\Vava\\",
                                          "Update\\Games\\Vava\\", flags);
        CUpdateTask& task = *m_manager.FindTask(id);
        // Servers are recognised by their port, as they all share the loopback address. A second
        // call appends to m_byOrder, so the first entries still belong to the first task.
        for (const std::string& address : task.Downloader()->Servers().GetOrdered()) {
            for (HttpTestServer& server : m_servers) {
                if (address.find(":" + std::to_string(server.Port())) != std::string::npos)
                    m_byOrder.push_back(&server);
            }
        }
        return task;
    }
    // Serves the list and the files' own zips from a server under the path prefix.
    void Serve(HttpTestServer& server, const std::vector<ModuleFile>& files, const std::string& extra = "",
               const std::string& prefix = "")
    {
        // The prefix comes before the slash: an empty one gives /Update/Games/Vava/Vava.xml.zip,
        // and "/mirror" gives /mirror/Update/Games/Vava/Vava.xml.zip.
        server.AddFile(prefix + "/" + kNet + "Vava.xml.zip", ListZip("Vava", ListXml(files, extra)));
        // The folder's backslashes become slashes, so sub\two.txt is served as sub/two.txt.zip
        // below the net path. Packages named in the extra XML are not served here; a test adds
        // them, and its faulty answers, after this call.
        for (const ModuleFile& file : files)
            server.AddFile(prefix + "/" + kNet + ToForwardSlashesForTest(file.folder) + file.name + ".zip",
                           file.OwnZip());
    }
    std::vector<TaskStateRecord> RunTask(CUpdateTask& task)
    {
        // Run does the whole task on the calling thread, so every state is already queued when the
        // records are drained. Tests that cancel use StartThread instead.
        task.Run();
        return DrainStates(task);
    }
    std::string ZipPath(const ModuleFile& file) const
    {
        // The path as Serve registers it without a prefix, in the form the request counts are
        // asked for.
        return std::string("/") + kNet + ToForwardSlashesForTest(file.folder) + file.name + ".zip";
    }

    // The pace is static and shared by all downloaders. Without this reset the quick limits of one
    // test would apply to the tests after it.
    void TearDown() override { CTaskDownloader::SetPace(DownloadPace{}); }

    TempProgramFolder m_folder;
    HttpTestServer m_servers[3];
    std::vector<HttpTestServer*> m_byOrder;
    // Members are destroyed in reverse order, so the manager goes before the servers and the
    // folder that its tasks work with.
    CUpdateTaskManager m_manager;
};

// The tests rely on this order: one.txt is fetched first, so a fault on it or on two.txt shows in
// whether the later files were asked for. The sizes differ, and two.txt covers a subfolder.
const std::vector<ModuleFile> kFiles = {
    {"", "one.txt", std::string(3000, '1')},
    {"sub\\", "two.txt", std::string(5000, '2')},
    {"", "three.txt", std::string(7000, '3')},
};

}  // namespace

TEST_F(DownloadTest, AnErrorOnTheSecondFileMovesToTheNextServerForTheRest)
{
    AddServers(3);
    CUpdateTask& task = MakeTask(CUpdateTask::kDownload | CUpdateTask::kInstall);
    ASSERT_EQ(m_byOrder.size(), 3u);
    HttpTestServer& a = *m_byOrder[0];
    HttpTestServer& b = *m_byOrder[1];
    Serve(a, kFiles);
    // Removed after Serve, so the first server still gives the list and one.txt and fails only at
    // the second file.
    a.Remove(ZipPath(kFiles[1]));  // 404
    Serve(b, kFiles);
    auto states = RunTask(task);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back().state, TASK_INSTALLED) << Describe(states);
    EXPECT_EQ(a.RequestCount(ZipPath(kFiles[0])), 1);
    EXPECT_EQ(a.RequestCount(ZipPath(kFiles[1])), 1);
    // The move lasts: the first server isn't asked for the third file, though it has it.
    EXPECT_EQ(a.RequestCount(ZipPath(kFiles[2])), 0);
    EXPECT_EQ(b.RequestCount(ZipPath(kFiles[1])), 1);
    EXPECT_EQ(b.RequestCount(ZipPath(kFiles[2])), 1);
    // The third server gets no request at all, since the second one answered everything it was
    // asked for.
    EXPECT_EQ(m_byOrder[2]->Requests().size(), 0u);
    EXPECT_TRUE(m_folder.ReadFile("game/Vava/sub/two.txt") == kFiles[1].data);
    EXPECT_TRUE(m_folder.ReadFile("game/Vava/three.txt") == kFiles[2].data);
    EXPECT_TRUE(m_folder.Exists("game/Vava/quarnversion.check"));
    // An installed task leaves the check file in the game folder and removes its temporary folder
    // with the fetched zips.
    EXPECT_FALSE(m_folder.Exists("Update/Games/Vava"));
}

TEST_F(DownloadTest, ServerAddressesWithAPathGetASlashBeforeTheNetPath)
{
    AddServers(1, "/mirror");
    CUpdateTask& task = MakeTask(CUpdateTask::kDownload);
    Serve(*m_byOrder[0], kFiles, "", "/mirror");
    auto states = RunTask(task);
    // A task without kInstall ends in this state too, once all its files are downloaded.
    EXPECT_EQ(states.back().state, TASK_INSTALLED) << Describe(states);
    // The address ends in /mirror and the net path starts with Update, so without the added slash
    // the request would go to /mirrorUpdate.
    EXPECT_EQ(m_byOrder[0]->RequestCount(std::string("/mirror/") + kNet + "sub/two.txt.zip"), 1);
}

TEST_F(DownloadTest, NamesOutsideAsciiTravelPercentEncodedAsTheirGbkBytes)
{
    AddServers(1);
    CUpdateTask& task = MakeTask(CUpdateTask::kDownload | CUpdateTask::kInstall);
    ModuleFile file{"图片\\", "中文 1.bmp", "picture"};
    Serve(*m_byOrder[0], {file});
    // In GBK 图片 is cd bc c6 ac and 中文 is d6 d0 ce c4. Each of these bytes is sent as a percent
    // sign and two lower-case hex digits, and the space as %20, while the digit, dot and slash
    // stay as they are.
    m_byOrder[0]->AddFile(std::string("/") + kNet + "%cd%bc%c6%ac/%d6%d0%ce%c4%201.bmp.zip", file.OwnZip());
    auto states = RunTask(task);
    EXPECT_EQ(states.back().state, TASK_INSTALLED) << Describe(states);
    EXPECT_EQ(m_folder.ReadFile(AnsiToUtf8("game/Vava/图片/中文 1.bmp")), "picture");
}

// First each wrong body is served by the only server the task knows, which must end in failure.
// Then the overlong zip is served with a second server to fall back on.
TEST_F(DownloadTest, AZipThatIsNotTheOneTheListNamesFailsOver)
{
    std::string ownZip = kFiles[0].OwnZip();
    const std::string bodies[] = {
        ModuleFile{"", "one.txt", "tampered"}.OwnZip(),  // another digest
        ownZip + std::string(4 << 20, 'x'),  // longer than the list says
        "<html>moved</html>",  // an error page
    };
    int round = 0;
    for (const std::string& body : bodies) {
        HttpTestServer a, b;
        CUpdateTaskManager manager;
        manager.AddServer(UpdateServerEntry{"", a.Url(""), 0, 0});
        int32_t id = manager.CreateTask("Vava", "V", 0, std::string(kNet) + "Vava.xml.zip", kNet, "game\\Vava\\",
                                        "Update\\Round" + std::to_string(++round) + "\\", CUpdateTask::kDownload);
        // Added after the task was created, so b is not among the task's servers and can't take
        // over.
        manager.AddServer(UpdateServerEntry{"", b.Url(""), 0, 0});
        CUpdateTask& task = *manager.FindTask(id);
        Serve(a, kFiles);
        a.AddFile(ZipPath(kFiles[0]), body);
        // Only the 18-byte page is this short: the headers of a zip with one entry take 98 bytes
        // before any name or data. Its path also gets a redirect to b, to which no file is added.
        if (body.size() < 100)
            a.AddRedirect(ZipPath(kFiles[0]), b.Url(ZipPath(kFiles[0])));
        auto states = RunTask(task);
        // The only server failed: the task ends without the wrong zip counting as fetched.
        EXPECT_EQ(states.back().state, TASK_FAILED) << Describe(states);
        // With no server left the task stops at the first file and doesn't go on to the second.
        EXPECT_EQ(a.RequestCount(ZipPath(kFiles[1])), 0);
    }
    // With a second server the wrong zip is fetched again from it.
    AddServers(2);
    CUpdateTask& task = MakeTask(CUpdateTask::kDownload);
    Serve(*m_byOrder[0], kFiles);
    m_byOrder[0]->AddFile(ZipPath(kFiles[0]), bodies[1]);
    Serve(*m_byOrder[1], kFiles);
    auto states = RunTask(task);
    EXPECT_EQ(states.back().state, TASK_INSTALLED) << Describe(states);
    EXPECT_EQ(m_byOrder[1]->RequestCount(ZipPath(kFiles[0])), 1);
    // The file on disk equals the right zip byte for byte, so nothing of the longer first answer
    // remains in it.
    EXPECT_TRUE(m_folder.ReadFile("Update/Games/Vava/one.txt.zip") == ownZip);
}

TEST_F(DownloadTest, EveryServerFailingIsTriedOnceThenState8WithTheLastReason)
{
    AddServers(3);
    CUpdateTask& task = MakeTask(CUpdateTask::kDownload);
    auto states = RunTask(task);
    // No files are added to any server, so the list itself is refused with 404. A single record
    // shows that nothing was reported as downloading before the failure.
    ASSERT_EQ(StatesOf(states), (std::vector<int32_t>{TASK_FAILED}));
    EXPECT_EQ(states[0].text, std::string("更新服务器连接出错! \n(") + kNet + "Vava.xml.zip: HTTP 404)");
    // One request for each server means that neither the list is retried nor any file is asked for
    // without a list.
    for (HttpTestServer& server : m_servers)
        EXPECT_EQ(server.Requests().size(), 1u);
}

// Every server was reached and sent what the list does not name: the task fails as the installer
// fails for a zip it cannot take, or as the list reader for a list it cannot load, not as a lost
// connection. Its last failure names it.
TEST_F(DownloadTest, ServersThatSendTheWrongFilesFailAsTheFilesNotAsTheConnection)
{
    // The path is the one answered wrongly and the text is the whole final message. An empty body
    // stands for a 404 instead of a file.
    struct Case {
        const char* what;
        std::string path;
        std::string body;
        std::string text;
    };
    // A zip that arrives but doesn't match gives the install message with the file's name, and a
    // page in place of the list gives the list message. Only the 404 keeps the connection message.
    const Case cases[] = {
        {"a zip of another digest", ZipPath(kFiles[0]), ModuleFile{"", "one.txt", "tampered"}.OwnZip(),
         std::string("安装文件出错!(") + kNet + "one.txt.zip: 下载的文件与列表不符)"},
        {"a zip longer than the list says", ZipPath(kFiles[0]), kFiles[0].OwnZip() + std::string(1 << 20, 'x'),
         std::string("安装文件出错!(") + kNet + "one.txt.zip: 下载的文件与列表不符)"},
        {"a list that is a page", std::string("/") + kNet + "Vava.xml.zip", "<html>moved</html>", "无法加载列表文件!"},
        {"a missing list", std::string("/") + kNet + "Vava.xml.zip", "",
         std::string("更新服务器连接出错! \n(") + kNet + "Vava.xml.zip: HTTP 404)"},
    };
    int round = 0;
    for (const Case& c : cases) {
        HttpTestServer a, b;
        CUpdateTaskManager manager;
        manager.AddServer(UpdateServerEntry{"", a.Url(""), 0, 0});
        manager.AddServer(UpdateServerEntry{"", b.Url(""), 0, 0});
        int32_t id = manager.CreateTask("Vava", "V", 0, std::string(kNet) + "Vava.xml.zip", kNet, "game\\Vava\\",
                                        "Update\\Wrong" + std::to_string(++round) + "\\", CUpdateTask::kDownload);
        // Both servers give the same wrong answer, so the test needn't know which one the task
        // tries first.
        for (HttpTestServer* server : {&a, &b}) {
            Serve(*server, kFiles);
            if (c.body.empty())
                server->AddStatus(c.path, 404, "Not Found");
            else
                server->AddFile(c.path, c.body);
        }
        auto states = RunTask(*manager.FindTask(id));
        ASSERT_EQ(states.back().state, TASK_FAILED) << c.what << Describe(states);
        EXPECT_EQ(states.back().text, c.text) << c.what;
        // The requests are added up because either server may come first. Two means that each was
        // asked once if neither was retried.
        EXPECT_EQ(a.RequestCount(c.path) + b.RequestCount(c.path), 2) << c.what << ": each server was tried";
    }
}

TEST_F(DownloadTest, NoServerKnownFailsAtOnceAndSaysSo)
{
    // The usual order is turned round: the task is made while the manager has no servers, and the
    // one added next must not reach it.
    CUpdateTask& task = MakeTask(CUpdateTask::kDownload);
    AddServers(1);  // too late for this task
    auto states = RunTask(task);
    ASSERT_EQ(StatesOf(states), (std::vector<int32_t>{TASK_FAILED}));
    EXPECT_EQ(states[0].text, "更新服务器连接出错! \n(没有可用的更新服务器)");
    EXPECT_EQ(m_servers[0].Requests().size(), 0u);
}

TEST_F(DownloadTest, AListThatCannotBeReadFailsOverLikeAPackage)
{
    const std::string xml = ListXml(kFiles);
    struct Case {
        const char* what;
        std::string list;
    };
    // Three ways for a list to arrive whole and yet be useless: it is no zip, its entry fails the
    // checksum, or the zip holds another name. The connection itself works in each.
    const Case cases[] = {
        {"an HTML page", "<html><body>this mirror has moved</body></html>"},
        {"a list zip whose checksum fails", ZipBytes({ZipFixtureEntry::File("Vava.xml", xml).BadCrc()})},
        {"a zip without the list", ZipBytes({ZipFixtureEntry::File("Other.xml", xml)})},
    };
    // Every round has its own temporary folder. In a shared one, zips left by an earlier round
    // would count as fetched and upset the request counts.
    int round = 0;
    for (const Case& c : cases) {
        HttpTestServer a, b;
        CUpdateTaskManager manager;
        manager.AddServer(UpdateServerEntry{"", a.Url(""), 0, 0});
        manager.AddServer(UpdateServerEntry{"", b.Url(""), 0, 0});
        int32_t id = manager.CreateTask("Vava", "V", 0, std::string(kNet) + "Vava.xml.zip", kNet, "game\\Vava\\",
                                        "Update\\List" + std::to_string(++round) + "\\", CUpdateTask::kDownload);
        CUpdateTask& task = *manager.FindTask(id);
        // Both servers hold the same; the one the task tries first answers the list wrongly.
        const bool aFirst = task.Downloader()->Servers().GetOrdered()[0] == a.Url("");
        // The faulty list must be on the server the task asks first. On the other one it would not
        // be requested, and the case would pass without testing anything.
        HttpTestServer& bad = aFirst ? a : b;
        HttpTestServer& good = aFirst ? b : a;
        Serve(bad, kFiles);
        bad.AddFile(std::string("/") + kNet + "Vava.xml.zip", c.list, "text/html");
        Serve(good, kFiles);
        auto states = RunTask(task);
        EXPECT_EQ(states.back().state, TASK_INSTALLED) << c.what << "\n" << Describe(states);
        EXPECT_EQ(good.RequestCount(std::string("/") + kNet + "Vava.xml.zip"), 1) << c.what;
        // The server with the bad list is left for good: the files come from the other one,
        // although both have them.
        EXPECT_EQ(bad.RequestCount(ZipPath(kFiles[0])), 0) << c.what;
    }
}

TEST_F(DownloadTest, AListZipGivesOnlyItsListToTheTemporaryFolder)
{
    AddServers(1);
    CUpdateTask& task = MakeTask(CUpdateTask::kDownload);
    Serve(*m_byOrder[0], kFiles);
    // A megabyte of nothing beside the list, and names that would climb out.
    m_byOrder[0]->AddFile(std::string("/") + kNet + "Vava.xml.zip",
                          ZipBytes({ZipFixtureEntry::File("Vava.xml", ListXml(kFiles)),
                                    ZipFixtureEntry::File("padding.bin", std::string(1 << 20, '\0')),
                                    ZipFixtureEntry::File("more/Vava.xml", "<List/>")}));
    auto states = RunTask(task);
    EXPECT_EQ(states.back().state, TASK_INSTALLED) << Describe(states);
    // The list must stand directly in the zip under its own name. The entry more/Vava.xml ends in
    // the same name but lies in a folder, so it is neither read as the list nor written out.
    EXPECT_TRUE(m_folder.Exists("Update/Games/Vava/Vava.xml"));
    EXPECT_FALSE(m_folder.Exists("Update/Games/Vava/padding.bin"));
    EXPECT_FALSE(m_folder.Exists("Update/Games/Vava/more"));
}

TEST_F(DownloadTest, AServerThatTricklesIsLeftForTheNextOne)
{
    // Quick limits: after 300 ms a transfer must keep course for 50 KB/s.
    CTaskDownloader::SetPace(DownloadPace{300, 50000});
    AddServers(2);
    CUpdateTask& task = MakeTask(CUpdateTask::kDownload);
    // Noise keeps the zip at about 120000 bytes. Repeated characters would shrink to a few
    // hundred, which come in a single piece before any pace is measured. At 1000 bytes every 50 ms
    // the server gives 20 KB/s, less than half of what the limit asks for.
    const std::string data = NoiseBytes(120000, 7);
    const ModuleFile big{"", "big.bin", data};
    Serve(*m_byOrder[0], {big});
    // 1000 bytes every 50 ms: the whole file would take six seconds.
    m_byOrder[0]->AddSlow(ZipPath(big), big.OwnZip(), 1000, 50);
    // Both servers give the list at full speed, and only the large file on the first is slow, so
    // the switch happens in the middle of the task.
    Serve(*m_byOrder[1], {big});
    auto states = RunTask(task);
    EXPECT_EQ(states.back().state, TASK_INSTALLED) << Describe(states);
    EXPECT_EQ(m_byOrder[0]->RequestCount(ZipPath(big)), 1);
    EXPECT_EQ(m_byOrder[1]->RequestCount(ZipPath(big)), 1) << "the file came from the next server";
}

TEST_F(DownloadTest, CancelDuringASlowTransferEndsTheTaskWithoutFailOver)
{
    AddServers(2);
    CUpdateTask& task = MakeTask(CUpdateTask::kDownload);
    Serve(*m_byOrder[0], kFiles);
    // One byte every 200 ms makes even a zip of 100 bytes last 20 seconds, which leaves time to
    // cancel while it is under way.
    m_byOrder[0]->AddSlow(ZipPath(kFiles[0]), kFiles[0].OwnZip(), 1, 200);
    Serve(*m_byOrder[1], kFiles);
    // The task needs its own thread here, because the cancel has to come from outside while the
    // transfer runs.
    task.StartThread();
    std::vector<TaskStateRecord> states;
    const bool downloading = WaitForState(task, &states, [](int32_t state) { return state == TASK_DOWNLOADING; });
    ASSERT_TRUE(downloading);
    task.Cancel();
    ASSERT_TRUE(WaitForFinalState(task, &states));
    EXPECT_EQ(states.back().state, TASK_CANCELLED);
    EXPECT_EQ(states.back().text, "任务被终止!");
    // A cancelled transfer breaks off much like a failed one, but it must not count as a server's
    // fault: the second server isn't even asked for the list.
    EXPECT_EQ(m_byOrder[1]->Requests().size(), 0u);
    m_manager.RemoveTask(task.TaskId());
}

TEST_F(DownloadTest, ClosingTheManagerStopsEveryRunningTask)
{
    HttpTestServer& server = m_servers[0];
    Serve(server, kFiles);
    server.AddSlow(ZipPath(kFiles[0]), kFiles[0].OwnZip(), 1, 200);
    // Held by pointer so that the test can destroy the manager while its tasks are still running.
    auto manager = std::make_unique<CUpdateTaskManager>();
    manager->AddServer(UpdateServerEntry{"", server.Url(""), 0, 0});
    std::vector<CUpdateTask*> tasks;
    // The tasks share the game folder but not the temporary one, so neither finds the other's
    // half-fetched zips.
    for (const char* temp : {"Update\\One\\", "Update\\Two\\"}) {
        int32_t id = manager->CreateTask("Vava", "V", 0, std::string(kNet) + "Vava.xml.zip", kNet, "game\\Vava\\", temp,
                                         CUpdateTask::kDownload);
        tasks.push_back(manager->FindTask(id));
        ASSERT_TRUE(tasks.back()->StartThread());
    }
    // Both are inside the slow transfer once each has reported bytes of it.
    for (CUpdateTask* task : tasks) {
        // The flag is kept once it is set, since records of other states may follow in the same
        // queue. Each task has its own deadline, so a task that reports nothing fails the test
        // instead of hanging it.
        bool downloading = false;
        EventDeadline deadline;
        while (!downloading && !deadline.Passed()) {
            TaskStateRecord record;
            while (task->PopState(&record))
                downloading = downloading || record.state == TASK_DOWNLOADING;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(downloading);
    }
    manager.reset();  // cancels and joins both
    // Neither task got past the slow first file, so stopping did not let them carry on with the
    // next one.
    EXPECT_EQ(server.RequestCount(ZipPath(kFiles[1])), 0);
}

TEST_F(DownloadTest, ProgressReportsTotalsAndBytes)
{
    AddServers(1);
    CUpdateTask& task = MakeTask(CUpdateTask::kDownload);
    Serve(*m_byOrder[0], kFiles);
    auto states = RunTask(task);
    std::vector<TaskStateRecord> totals;
    int32_t total = 0;
    // The expected total is the sum of the zips' sizes, not of the unpacked files, because the
    // zips are what is transferred.
    for (const ModuleFile& file : kFiles)
        total += static_cast<int32_t>(file.OwnZip().size());
    for (const TaskStateRecord& record : states) {
        if (record.state == TASK_DOWNLOAD_TOTAL)
            totals.push_back(record);
        if (record.state == TASK_DOWNLOADING) {
            // Here b is the number of bytes received and c the size of the whole entry, so a
            // report is sent only after something has come and can't exceed the whole.
            EXPECT_GT(record.b, 0);
            EXPECT_LE(record.b, record.c);
        }
    }
    ASSERT_EQ(totals.size(), 4u);  // before the first entry, then after each
    // In a total record d is the bytes done, e the bytes in all, and the text names the entry
    // about to start. Three files give 1 + 3 = 4 records, and d runs from 0 up to e.
    EXPECT_EQ(totals[0].d, 0);
    EXPECT_EQ(totals[0].e, total);
    EXPECT_EQ(totals[0].text, "one.txt");
    EXPECT_EQ(totals[3].d, total);
    EXPECT_EQ(states.back().state, TASK_INSTALLED);
}

TEST_F(DownloadTest, TwoFilesInOnePackageQueueOnePackageEntry)
{
    AddServers(1);
    CUpdateTask& task = MakeTask(CUpdateTask::kDownload | CUpdateTask::kInstall);
    ModulePackage package{"pack"};
    package.Add(kFiles[0]).Add(kFiles[1]);
    // The files' own zips are served as well, so the zero counts below show a choice of the task
    // and not a lack of files.
    Serve(*m_byOrder[0], kFiles, PackagesXml({package.Xml()}));
    m_byOrder[0]->AddFile(std::string("/") + kNet + "pack.zip", package.Zip());
    auto states = RunTask(task);
    EXPECT_EQ(states.back().state, TASK_INSTALLED) << Describe(states);
    const auto& list = task.UpdateList();
    // Three files and one package make four entries. The package is added once, after the files,
    // although two of them need it; those two stay in the list marked as coming from a package.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_TRUE(list[0].present && list[0].inPackage);
    EXPECT_TRUE(list[1].present && list[1].inPackage);
    EXPECT_FALSE(list[2].inPackage);
    EXPECT_TRUE(list[3].isPackage);
    EXPECT_EQ(list[3].name, "pack");
    ASSERT_EQ(task.Packages().size(), 1u);
    // The package was checked against the list before its files were taken from it.
    EXPECT_TRUE(task.Packages()[0]->verified);
    EXPECT_EQ(m_byOrder[0]->RequestCount(std::string("/") + kNet + "pack.zip"), 1);
    EXPECT_EQ(m_byOrder[0]->RequestCount(ZipPath(kFiles[0])), 0);
    EXPECT_EQ(m_byOrder[0]->RequestCount(ZipPath(kFiles[1])), 0);
    EXPECT_TRUE(m_folder.ReadFile("game/Vava/sub/two.txt") == kFiles[1].data);
}

TEST_F(DownloadTest, ZipsAlreadyCompleteInTheTemporaryFolderAreNotFetchedAgain)
{
    AddServers(1);
    CUpdateTask& task = MakeTask(CUpdateTask::kDownload);
    ModulePackage good{"good"}, stale{"stale"};
    good.Add(kFiles[0]);
    stale.Add(kFiles[1]);
    std::string staleZip = stale.Zip();
    Serve(*m_byOrder[0], kFiles, PackagesXml({good.Xml(), stale.Xml()}));
    m_byOrder[0]->AddFile(std::string("/") + kNet + "good.zip", good.Zip());
    m_byOrder[0]->AddFile(std::string("/") + kNet + "stale.zip", staleZip);
    // A package with the right contents already in place must be accepted from disk without a
    // request.
    m_folder.WriteFile("Update/Games/Vava/good.zip", good.Zip());
    std::string sameSize = staleZip;
    // One flipped bit leaves the length unchanged, so a check of the size alone would accept this
    // file. Only its digest shows that it must be fetched again.
    sameSize[sameSize.size() / 2] ^= 1;
    m_folder.WriteFile("Update/Games/Vava/stale.zip", sameSize);
    m_folder.WriteFile("Update/Games/Vava/three.txt.zip", kFiles[2].OwnZip());
    auto states = RunTask(task);
    EXPECT_EQ(states.back().state, TASK_INSTALLED);
    EXPECT_EQ(m_byOrder[0]->RequestCount(std::string("/") + kNet + "good.zip"), 0);
    // Both end up verified, good.zip from the copy on disk and stale.zip after its new download.
    EXPECT_TRUE(task.Packages()[0]->verified && task.Packages()[1]->verified);
    EXPECT_EQ(m_byOrder[0]->RequestCount(std::string("/") + kNet + "stale.zip"), 1);
    EXPECT_EQ(m_byOrder[0]->RequestCount(ZipPath(kFiles[2])), 0);
    for (const TaskStateRecord& record : states) {
        if (record.state == TASK_DOWNLOAD_TOTAL) {
            // The total counts only what still has to come. With good.zip and the zip of three.txt
            // in place, that is stale.zip alone, and the bar does not start with bytes that are
            // never sent.
            EXPECT_EQ(record.e, static_cast<int32_t>(staleZip.size()));
        }
    }
}

TEST_F(DownloadTest, EntriesWithoutZipSizeAreStillFetched)
{
    AddServers(1);
    CUpdateTask& task = MakeTask(CUpdateTask::kDownload);
    // These entries give neither the size nor the digest of their zips, so there is nothing to
    // check the answers against. Even the single letters served below are accepted, as the task
    // only downloads.
    std::string xml = "<List><Directory><File Name=\"a\" Size=\"1\"/><File Name=\"b\" Size=\"1\"/></Directory></List>";
    m_byOrder[0]->AddFile(std::string("/") + kNet + "Vava.xml.zip", ListZip("Vava", xml));
    m_byOrder[0]->AddFile(std::string("/") + kNet + "a.zip", "A");
    m_byOrder[0]->AddFile(std::string("/") + kNet + "b.zip", "B");
    auto states = RunTask(task);
    std::vector<TaskStateRecord> totals;
    for (const TaskStateRecord& record : states)
        if (record.state == TASK_DOWNLOAD_TOTAL)
            totals.push_back(record);
    // Nothing counts as done while every size is 0, so each entry is announced before and after.
    ASSERT_EQ(totals.size(), 5u);
    // The five records are the opening one without a name, then one before and one after each
    // entry: a at 1 and 2, b at 3 and 4.
    EXPECT_EQ(totals[0].text, "");
    EXPECT_EQ(totals[1].text, "a");
    EXPECT_EQ(totals[3].text, "b");
    EXPECT_EQ(states.back().state, TASK_INSTALLED);
}

// The dialog adds an entry's bytes to its count once a progress report has them all (B = C) and
// takes the total from state 6: a package fetched ahead, while the installed files were compared,
// is reported whole too, so the count ends at the total (the bar stopped short of its end).
TEST_F(DownloadTest, APackageFetchedAheadCountsTowardTheProgressOnce)
{
    // One file comes in the package and the other by its own zip, so the sum covers both kinds of
    // entry.
    const std::vector<ModuleFile> files = {{"", "big.bin", NoiseBytes(200000, 3)}, kFiles[0]};
    ModulePackage package{"pack"};
    package.Add(files[0]);
    const std::string zip = package.Zip();
    // The package is either complete before the downloader gets to it or still on its way. At
    // 20000 bytes every 20 ms the 200000 bytes of noise take about 0.2 seconds.
    for (const bool slow : {false, true}) {
        SCOPED_TRACE(slow ? "still coming when taken" : "fetched while the files were compared");
        HttpTestServer server;
        CUpdateTaskManager manager;
        manager.AddServer(UpdateServerEntry{"", server.Url(""), 0, 0});
        Serve(server, files, PackagesXml({package.Xml()}));
        if (slow)
            server.AddSlow(std::string("/") + kNet + "pack.zip", zip, 20000, 20);
        else
            server.AddFile(std::string("/") + kNet + "pack.zip", zip);
        // Each round has its own game and temporary folders. Otherwise the second would find the
        // files of the first installed and have nothing to fetch.
        const std::string folder = slow ? "Slow\\" : "Quick\\";
        const int32_t id = manager.CreateTask("Vava", "V", 0, std::string(kNet) + "Vava.xml.zip", kNet,
                                              "game\\" + folder, "Update\\" + folder,
                                              CUpdateTask::kDownload | CUpdateTask::kInstall);
        const auto states = RunTask(*manager.FindTask(id));
        ASSERT_EQ(states.back().state, TASK_INSTALLED) << Describe(states);
        int32_t running = 0, total = 0, packageWhole = 0;
        for (const TaskStateRecord& state : states) {
            if (state.state == TASK_DOWNLOAD_TOTAL)
                total = state.e;
            // This repeats the dialog's counting: an entry is added when a report has b equal to
            // c, and partial reports are passed over.
            if (state.state == TASK_DOWNLOADING && state.b == state.c) {
                running += state.b;
                // The comparison adds 1 for a whole report of the package and 0 for any other
                // entry.
                packageWhole += state.text == "pack";
            }
        }
        // The sum is exact in both directions. A package that is not reported whole leaves it
        // short of the total, and one reported whole twice pushes it beyond.
        EXPECT_EQ(running, total);
        EXPECT_EQ(packageWhole, 1);
    }
}

TEST_F(DownloadTest, APackageComingAheadThatFailsMovesToTheNextServer)
{
    const std::string data = NoiseBytes(60000, 11);
    const std::vector<ModuleFile> files = {{"", "big.bin", data}, kFiles[2]};
    ModulePackage package{"pack"};
    package.Add(files[0]);
    const std::string zip = package.Zip();
    std::string tampered = zip;
    // The size stays the same, so the package can be refused only for its contents.
    tampered[tampered.size() / 2] ^= 1;
    // Each fault sets up the first server's answer for the package and is applied after the usual
    // files are served.
    struct Fault {
        const char* what;
        std::function<void(HttpTestServer&, const std::string&)> serve;
    };
    const Fault faults[] = {
        {"a missing package", [](HttpTestServer& s, const std::string& path) { s.AddStatus(path, 404, "gone"); }},
        {"another package", [&](HttpTestServer& s, const std::string& path) { s.AddFile(path, tampered); }},
        // 1000 bytes every 50 ms: the whole package would take three seconds.
        {"a trickle", [&](HttpTestServer& s, const std::string& path) { s.AddSlow(path, zip, 1000, 50); }},
        // The first server fails a file of its own first: the transfers go on from the next one,
        // which the package's failure on the first must not drop.
        {"a server failing mid-task",
         [&](HttpTestServer& s, const std::string& path) {
             // Both the package and the own zip of three.txt are missing on the first server. Two
             // failures then point at the same server, and they must move the task on by one
             // server, not by two, since there are only two.
             s.AddStatus(path, 404, "gone");
             s.AddStatus(ZipPath(files[1]), 404, "gone");
         }},
    };
    const std::string path = std::string("/") + kNet + "pack.zip";
    for (const Fault& fault : faults) {
        // Quick limits: after 300 ms a transfer must keep course for 50 KB/s.
        CTaskDownloader::SetPace(DownloadPace{300, 50000});
        HttpTestServer servers[2];
        CUpdateTaskManager manager;
        for (HttpTestServer& server : servers)
            manager.AddServer(UpdateServerEntry{"", server.Url(""), 0, 0});
        // The fault's name is also the name of the temporary folder. No round finds the package of
        // another, and the last check knows where to read it.
        int32_t id = manager.CreateTask("Vava", "V", 0, std::string(kNet) + "Vava.xml.zip", kNet, "game\\Vava\\",
                                        std::string("Update\\") + fault.what + "\\", CUpdateTask::kDownload);
        CUpdateTask& task = *manager.FindTask(id);
        // The address asked first is compared with that of the first server, so the fault lands on
        // the server the task tries first.
        const bool inOrder = task.Downloader()->Servers().GetOrdered()[0] == servers[0].Url("");
        HttpTestServer& first = servers[inOrder ? 0 : 1];
        HttpTestServer& next = servers[inOrder ? 1 : 0];
        Serve(first, files, PackagesXml({package.Xml()}));
        fault.serve(first, path);
        Serve(next, files, PackagesXml({package.Xml()}));
        next.AddFile(path, zip);
        auto states = RunTask(task);
        EXPECT_EQ(states.back().state, TASK_INSTALLED) << fault.what << Describe(states);
        // The package is asked for once on the first server: the failed transfer ahead is not
        // repeated there when its turn in the queue comes.
        EXPECT_EQ(first.RequestCount(path), 1) << fault.what;
        EXPECT_EQ(next.RequestCount(path), 1) << fault.what << ": the package came from the next server";
        // The package is kept byte for byte as the next server sent it, with nothing left from the
        // tampered or broken-off transfer.
        EXPECT_TRUE(m_folder.ReadFile(std::string("Update/") + fault.what + "/pack.zip") == zip) << fault.what;
    }
}

TEST_F(DownloadTest, PackagesComingAheadThatNoFileNeedsAreNotKept)
{
    AddServers(1);
    CUpdateTask& task = MakeTask(CUpdateTask::kDownload);
    ModulePackage needed{"needed"}, current{"current"};
    needed.Add(kFiles[0]);
    current.Add(kFiles[1]);
    // Both packages are in the list, so both may start coming before it is known which files are
    // out of date.
    Serve(*m_byOrder[0], kFiles, PackagesXml({current.Xml(), needed.Xml()}));
    m_byOrder[0]->AddFile(std::string("/") + kNet + "needed.zip", needed.Zip());
    // Slow enough to be still coming when the comparison ends, so it is stopped on the way.
    m_byOrder[0]->AddSlow(std::string("/") + kNet + "current.zip", current.Zip(), 20, 20);
    // With two.txt and three.txt already as the list wants them, only one.txt is missing. That
    // makes needed.zip useful and current.zip not.
    m_folder.WriteFile("game/Vava/sub/two.txt", kFiles[1].data);
    m_folder.WriteFile("game/Vava/three.txt", kFiles[2].data);
    auto states = RunTask(task);
    EXPECT_EQ(states.back().state, TASK_INSTALLED) << Describe(states);
    EXPECT_TRUE(m_folder.ReadFile("Update/Games/Vava/needed.zip") == needed.Zip());
    EXPECT_FALSE(m_folder.Exists("Update/Games/Vava/current.zip"));

    // Nothing needed at all: the task is up to date and keeps no package.
    m_folder.WriteFile("game/Vava/one.txt", kFiles[0].data);
    CUpdateTask& again = MakeTask(CUpdateTask::kDownload);
    // The first run left needed.zip here. Unless it is removed, the last checks would find that
    // old copy and could not tell whether this run kept a package.
    std::filesystem::remove_all(m_folder.Path() + "Update");
    states = RunTask(again);
    // All three files now match the list, so the task ends in another state than one that
    // downloaded something.
    EXPECT_EQ(states.back().state, TASK_UP_TO_DATE) << Describe(states);
    EXPECT_FALSE(m_folder.Exists("Update/Games/Vava/needed.zip"));
    EXPECT_FALSE(m_folder.Exists("Update/Games/Vava/current.zip"));
}

TEST_F(DownloadTest, CancelWhileAPackageComesAheadEndsTheTaskWithoutFailOver)
{
    AddServers(2);
    CUpdateTask& task = MakeTask(CUpdateTask::kDownload);
    ModulePackage package{"pack"};
    package.Add(kFiles[0]);
    Serve(*m_byOrder[0], kFiles, PackagesXml({package.Xml()}));
    // At one byte every 200 ms the package takes more than 20 seconds, so it can't be complete
    // when the cancel comes.
    m_byOrder[0]->AddSlow(std::string("/") + kNet + "pack.zip", package.Zip(), 1, 200);
    Serve(*m_byOrder[1], kFiles, PackagesXml({package.Xml()}));
    task.StartThread();
    std::vector<TaskStateRecord> states;
    // The wait ends with the first report of bytes received, so the cancel meets a task that is
    // already transferring.
    const bool downloading = WaitForState(task, &states, [](int32_t state) { return state == TASK_DOWNLOADING; });
    ASSERT_TRUE(downloading) << Describe(states);
    task.Cancel();
    ASSERT_TRUE(WaitForFinalState(task, &states));
    EXPECT_EQ(states.back().state, TASK_CANCELLED) << Describe(states);
    // Stopping the package must not look like a failure of the first server, so the second one
    // gets no request, not even for the list.
    EXPECT_EQ(m_byOrder[1]->Requests().size(), 0u);
    m_manager.RemoveTask(task.TaskId());
}

TEST_F(DownloadTest, APackageUnpackedAsItComesIsInstalledOnlyWhenItMatchesTheList)
{
    std::vector<ModuleFile> files;
    // Six files with different noise, the odd ones in sub, make a package of about 240000 bytes. A
    // flipped bit in its middle leaves files before and after it that unpack without error.
    for (int i = 0; i < 6; ++i) {
        const std::string data = NoiseBytes(40000, 7 + i);
        files.push_back(ModuleFile{i % 2 ? "sub\\" : "", "f" + std::to_string(i), data});
    }
    ModulePackage package{"pack"};
    for (const ModuleFile& file : files) {
        package.Add(file);
        // Every target exists with other contents, so each file counts as out of date and the
        // install has to replace it.
        m_folder.WriteFile("game/Vava/" + ToForwardSlashesForTest(file.folder) + file.name, "old");
    }
    const std::string zip = package.Zip();
    std::string tampered = zip;
    tampered[tampered.size() / 2] ^= 1;  // one file's data: the others unpack before the digest fails
    AddServers(2);
    CUpdateTask& task = MakeTask(CUpdateTask::kDownload | CUpdateTask::kInstall);
    const std::string path = std::string("/") + kNet + "pack.zip";
    Serve(*m_byOrder[0], files, PackagesXml({package.Xml()}));
    // The faulty package is on the server tried first, so its files are unpacked while it comes
    // and must be thrown away when the whole fails its digest.
    m_byOrder[0]->AddFile(path, tampered);
    Serve(*m_byOrder[1], files, PackagesXml({package.Xml()}));
    m_byOrder[1]->AddFile(path, zip);
    auto states = RunTask(task);
    ASSERT_EQ(states.back().state, TASK_INSTALLED) << Describe(states);
    EXPECT_EQ(m_byOrder[0]->RequestCount(path), 1);
    // A second request is needed because nothing unpacked from the first package may be used, not
    // even the files that were sound.
    EXPECT_EQ(m_byOrder[1]->RequestCount(path), 1);
    for (const ModuleFile& file : files)
        EXPECT_TRUE(m_folder.ReadFile("game/Vava/" + ToForwardSlashesForTest(file.folder) + file.name) == file.data)
            << file.name;
    // The whole game folder is searched: the temporaries of the refused package must be deleted
    // and those of the good one must have become the files themselves.
    for (const auto& item : std::filesystem::recursive_directory_iterator(m_folder.Path() + "game"))
        EXPECT_EQ(item.path().filename().string().find(kTemporaryMark), std::string::npos) << item.path();
}
