// Tests of the update manifest, the needs-update decision and the installed-version file.
#include <gtest/gtest.h>

#include <fstream>

#include "common/update/UpdateManifest.h"
#include "common/update/VersionIni.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/testkit/ZipFixture.h"

namespace {

const char kManifest[] =
    "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n"
    "<modules>\n"
    "  <module key=\"Vava\" name=\"瓦瓦\" type=\"1\" desc=\"牌\" localpath=\"game\\\" netpath=\"Update/Games/\" "
    "temppath=\"Update\\Games\\\">\n"
    "    <versions version=\"1.0.3\" checksum=\"0123456789abcdef0123456789abcdef\">\n"
    "      <compatible version=\"1.0.2\" checksum=\"c102\"/>\n"
    "      <compatible version=\"1.0.1\" checksum=\"c101\"/>\n"
    "    </versions>\n"
    "    <versions version=\"9\" checksum=\"ignored\"/>\n"
    "    <reqmodules>\n"
    "      <module key=\"Common\" name=\"公共\" localpath=\"game\\\"><versions version=\"2\" "
    "checksum=\"c2\"/></module>\n"
    "      <module key=\"Cards\"><versions version=\"3\" checksum=\"c3\"/></module>\n"
    "    </reqmodules>\n"
    "  </module>\n"
    "  <module key=\"Lobby\" name=\"大厅\"/>\n"
    "</modules>\n";

// Builds one module element with a single version and the fixed checksum "c". The extra text goes
// into the opening tag as it stands, so it must be complete attributes. Nothing is escaped, which
// lets tests pass raw bytes and path characters in the key.
std::string ModuleXml(const std::string& key, const std::string& version, const std::string& extra = "")
{
    return "<module key=\"" + key + "\" " + extra + "><versions version=\"" + version + "\" checksum=\"c\"/></module>";
}

// Passes the exact byte count, so the terminating null is not part of the parsed text.
bool Load(CUpdateManifest& manifest, const std::string& text)
{
    return manifest.Load(text.data(), text.size());
}

// Gives each test its own temporary program folder, since googletest builds a new fixture object
// for each test. Archives and version files written by one test are therefore not seen by the
// next.
class UpdateManifestTest : public testing::Test {
protected:
    std::string WriteZip(const std::string& name, const std::vector<ZipFixtureEntry>& entries)
    {
        std::string path = m_folder.Path() + name;
        // EXPECT and not ASSERT: a fatal assertion needs a function returning void. If the write
        // fails, the failure is recorded and the path is still returned.
        EXPECT_TRUE(WriteZipFixture(path, entries));
        return path;
    }
    std::string VersionsPath() const { return m_folder.Path() + "config/versions.dat"; }

    TempProgramFolder m_folder;
};

TEST_F(UpdateManifestTest, ReadsModulesFromTheArchive)
{
    std::string zip = WriteZip("gameversioncombine.zip", {ZipFixtureEntry::File("versioncombine.xml", kManifest)});
    CUpdateManifest manifest;
    ASSERT_TRUE(manifest.LoadZip(zip));
    EXPECT_EQ(manifest.GetCount(), 2u);

    const CUpdateModule* vava = manifest.Find("Vava");
    // Fatal, because the pointer is dereferenced on the next line.
    ASSERT_NE(vava, nullptr);
    const UpdateModuleRecord& main = vava->m_main;
    EXPECT_EQ(main.name, "瓦瓦");
    EXPECT_EQ(main.type, "1");
    EXPECT_EQ(main.desc, "牌");
    EXPECT_EQ(main.localpath, "game\\");
    EXPECT_EQ(main.netpath, "Update/Games/");
    EXPECT_EQ(main.temppath, "Update\\Games\\");
    EXPECT_EQ(main.version, "1.0.3");  // only the first "versions" counts
    EXPECT_EQ(main.checksum, "0123456789abcdef0123456789abcdef");
    // The compatible versions keep their document order, 1.0.2 before 1.0.1.
    EXPECT_EQ(main.compatible,
              (std::vector<std::pair<std::string, std::string>>{{"1.0.2", "c102"}, {"1.0.1", "c101"}}));
    // These are the values right after loading. Only DecideNeeds compares the record with what is
    // installed, and only SetStatus brings in a result.
    EXPECT_EQ(main.needsUpdate, 0);
    EXPECT_EQ(main.status, 3);
    ASSERT_EQ(vava->m_required.size(), 2u);
    EXPECT_EQ(vava->m_required[0].key, "Common");
    EXPECT_EQ(vava->m_required[0].name, "公共");
    EXPECT_EQ(vava->m_required[1].key, "Cards");
    EXPECT_EQ(vava->m_required[1].temppath, "");  // a missing attribute reads as empty

    const CUpdateModule* lobby = manifest.Find("Lobby");
    // A module without a "versions" element is still loaded, with an empty version.
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->m_main.version, "");  // no "versions"
    EXPECT_EQ(manifest.Find("vava"), nullptr);  // keys keep their case unless told
    EXPECT_EQ(manifest.Find(""), nullptr);
}

TEST_F(UpdateManifestTest, ArchiveProblemsKeepThePreviousManifest)
{
    CUpdateManifest manifest;
    // Loads a known module first, so that a failed LoadZip can be told from one that cleared the
    // manifest.
    ASSERT_TRUE(Load(manifest, "<m>" + ModuleXml("Old", "1") + "</m>"));
    // Each item is a path that LoadZip must refuse: no path, no file, an archive without the
    // expected entry at its top level, an empty or damaged entry, one that unpacks to over 17 MiB
    // (17 << 20 is 17825792 spaces), and a file that is no archive.
    const std::vector<std::string> bad = {
        "",
        m_folder.Path() + "missing.zip",
        WriteZip("noentry.zip", {ZipFixtureEntry::File("other.xml", kManifest)}),
        WriteZip("inner.zip", {ZipFixtureEntry::File("sub/versioncombine.xml", kManifest)}),
        WriteZip("empty.zip", {ZipFixtureEntry::File("versioncombine.xml", "")}),
        WriteZip("badcrc.zip", {ZipFixtureEntry::File("versioncombine.xml", kManifest).BadCrc()}),
        // Data that ends before its declared size, with a wrong CRC.
        WriteZip("short.zip",
                 {ZipFixtureEntry::File("versioncombine.xml", kManifest).DeclaredSize(sizeof(kManifest) + 4000)}),
        // A well-formed manifest that unpacks to more than any real one (a few kilobytes packed).
        WriteZip("huge.zip",
                 {ZipFixtureEntry::File("versioncombine.xml",
                                        "<m>" + ModuleXml("New", "2") + std::string(17u << 20, ' ') + "</m>")}),
        m_folder.WriteFile("notzip.zip", "this is not an archive"),
    };
    // The same manifest goes through all the failures, so "Old" has to survive each one. This
    // differs from Load, which leaves the manifest empty when the text does not parse, as
    // ParseRules shows.
    for (const std::string& path : bad) {
        EXPECT_FALSE(manifest.LoadZip(path)) << path;
        EXPECT_NE(manifest.Find("Old"), nullptr) << path;
    }
}

TEST_F(UpdateManifestTest, ParseRules)
{
    CUpdateManifest manifest;
    // A comment between two modules: the first stays loaded, the load fails.
    EXPECT_FALSE(Load(manifest, "<m>" + ModuleXml("A", "1") + "<!-- c -->" + ModuleXml("B", "1") + "</m>"));
    // A false result does not always mean an empty manifest: what was read before the comment can
    // still be found.
    EXPECT_NE(manifest.Find("A"), nullptr);
    EXPECT_EQ(manifest.Find("B"), nullptr);

    // No module child: success and nothing to find.
    EXPECT_TRUE(Load(manifest, "<m><other key=\"A\"/></m>"));
    // "A" was loaded by the call above, so its absence shows that each load starts from an empty
    // manifest.
    EXPECT_EQ(manifest.Find("A"), nullptr);
    EXPECT_EQ(manifest.GetCount(), 0u);

    // Elements after the first module are read as modules whatever their name; comments before it do not matter.
    EXPECT_TRUE(Load(manifest, "<m><!-- x --><x key=\"Z\"/>" + ModuleXml("A", "1") + "<item key=\"B\"/></m>"));
    EXPECT_NE(manifest.Find("B"), nullptr);
    // "Z" stands before the first element named module and is skipped, while "item" after it is
    // read as a module.
    EXPECT_EQ(manifest.Find("Z"), nullptr);

    // Two modules with one key: the first is used.
    EXPECT_TRUE(Load(manifest, "<m>" + ModuleXml("A", "first") + ModuleXml("A", "second") + "</m>"));
    EXPECT_EQ(manifest.Find("A")->m_main.version, "first");

    // Text that does not parse, or no root: false and empty.
    EXPECT_FALSE(Load(manifest, "<m><module key=\"A\"></m>"));
    EXPECT_EQ(manifest.GetCount(), 0u);
    // Fills the manifest again, so that the count of 0 below comes from the failed load and not
    // from the one before it.
    ASSERT_TRUE(Load(manifest, "<m>" + ModuleXml("A", "1") + "</m>"));
    EXPECT_FALSE(Load(manifest, "   "));
    EXPECT_EQ(manifest.GetCount(), 0u);
}

TEST_F(UpdateManifestTest, ModulesThatLeaveTheirFoldersAreAbsent)
{
    // All three paths are relative and stay below their folders, so this module must be kept
    // beside each refused one.
    const std::string safe = ModuleXml("Good", "1",
                                       "localpath=\"game\\\" netpath=\"Update/Games/\" temppath=\"Update\\Games\\\"");
    // Each element breaks one rule: a step to the parent folder, a leading slash or backslash, a
    // drive letter, or a key that is ".." or contains a separator. In the last one only the
    // required module "G" has a bad path, and the whole module "F" is left out for it.
    const std::string unsafe[] = {
        ModuleXml("A", "1", "localpath=\"..\\..\\home\\\""),
        ModuleXml("B", "1", "temppath=\"/tmp/x\""),
        ModuleXml("C", "1", "temppath=\"\\windows\""),
        ModuleXml("D", "1", "localpath=\"C:\\game\""),
        ModuleXml("E", "1", "netpath=\"Update/../../x/\""),
        ModuleXml("..", "1"),
        ModuleXml("a/b", "1"),
        ModuleXml("a\\..\\b", "1"),
        "<module key=\"F\"><reqmodules><module key=\"G\" temppath=\"..\\x\"/></reqmodules></module>",
    };
    for (const std::string& module : unsafe) {
        CUpdateManifest manifest;
        // A refused module does not fail the load. It is dropped, the result is still true, and
        // only "Good" is counted.
        EXPECT_TRUE(Load(manifest, "<m>" + safe + module + "</m>")) << module;
        EXPECT_EQ(manifest.GetCount(), 1u) << module;
        EXPECT_NE(manifest.Find("Good"), nullptr);
    }
    // A GBK name whose second byte is "\" is one folder name, not a separator.
    CUpdateManifest manifest;
    // The second byte, 0x5C, has the value of a backslash. A check going byte by byte would take
    // the key for one with a separator and drop the module, giving a count of 0. The bytes must be
    // read in pairs.
    EXPECT_TRUE(Load(manifest, "<m>" + ModuleXml("\x95\x5C", "1", "localpath=\"game\\\x95\x5C\\\"") + "</m>"));
    EXPECT_EQ(manifest.GetCount(), 1u);
}

TEST_F(UpdateManifestTest, IgnoreCaseFindsAnyCaseAndWritesLowerCase)
{
    CUpdateManifest manifest;
    // The setting is made before the load and reaches the found module as m_ignoreCase.
    manifest.SetIgnoreCase(1);
    ASSERT_TRUE(Load(manifest, "<m>" + ModuleXml("VaVa", "1.0") + "</m>"));
    ASSERT_NE(manifest.Find("vava"), nullptr);
    ASSERT_NE(manifest.Find("VAVA"), nullptr);

    // Works on a copy of the module, which carries the flag with it, so the write below depends on
    // the copied flag and not on the manifest.
    CUpdateModule module = *manifest.Find("VAVA");
    EXPECT_EQ(module.m_ignoreCase, 1);
    CVersionIni versions(VersionsPath());
    versions.SetIgnoreCase(1);
    module.WriteInstalledVersion(versions, "VAVA");
    std::string file = m_folder.ReadFile("config/versions.dat");
    // The manifest spells the key "VaVa" and the call passes "VAVA", yet the file must hold
    // "vava".
    EXPECT_NE(file.find("vava=1.0"), std::string::npos) << file;
    EXPECT_EQ(file.find("VaVa"), std::string::npos) << file;
    // The file did not exist before, so the order of its sections shows the order of the writes.
    EXPECT_LT(file.find("[CHECKSUM]"), file.find("[VERSIONS]"));  // checksum written first
}

TEST_F(UpdateManifestTest, DecidesWhichRecordsNeedAnUpdate)
{
    // One row pairs what is installed with what the manifest offers. A null installedVersion means
    // that nothing is written to the version file, and installedChecksum is then unused.
    struct Case {
        const char* name;
        const char* installedVersion;  // null: not installed
        const char* installedChecksum;
        std::string version;
        std::string checksum;
        int32_t needs;
    };
    // An update is needed when either the version or the checksum differs. Versions are compared
    // exactly, checksums without regard to case. A module that is not installed reads as two empty
    // strings, so "1.0" against "" gives 1, while an empty record against "" gives 0.
    const Case cases[] = {
        {"Same", "1.0", "abc123", "1.0", "abc123", 0},
        {"ChecksumMatchesVersionDiffers", "1.0", "abc123", "1.1", "abc123", 1},
        {"VersionMatchesChecksumDiffers", "1.0", "abc123", "1.0", "abc124", 1},
        {"VersionComparedExactly", "v1.0", "abc123", "V1.0", "abc123", 1},
        {"ChecksumCaseIgnored", "1.0", "abc123", "1.0", "ABC123", 0},
        {"NotInstalled", nullptr, nullptr, "1.0", "abc", 1},
        {"NotInstalledAndEmpty", nullptr, nullptr, "", "", 0},
    };
    for (const Case& c : cases) {
        // A new folder for each row, because all rows use the key "Key" and would otherwise find
        // the version installed by an earlier row.
        TempProgramFolder folder;
        CVersionIni versions(folder.Path() + "config/versions.dat");
        if (c.installedVersion != nullptr) {
            versions.WriteModule("Key", c.installedVersion, c.installedChecksum);
        }
        CUpdateModule module;
        module.m_main.key = "Key";
        module.m_main.version = c.version;
        module.m_main.checksum = c.checksum;
        module.DecideNeeds(versions, false);
        EXPECT_EQ(module.m_main.needsUpdate, c.needs) << c.name;
        // The second argument forces the update: even rows that just gave 0 must now give 1.
        module.DecideNeeds(versions, true);
        EXPECT_EQ(module.m_main.needsUpdate, 1) << c.name << " forced";
    }
}

TEST_F(UpdateManifestTest, StatusGoesToTheRecordWithTheExactKey)
{
    CUpdateModule module;
    // "ab" is the beginning of "abc", so a comparison by prefix would hand the status of one
    // record to the other.
    module.m_main.key = "ab";
    module.m_main.name = "Short";
    module.m_required.resize(2);
    module.m_required[0].key = "abc";
    module.m_required[0].name = "Long";
    module.m_required[1].key = "Other";
    module.m_main.needsUpdate = 1;
    module.m_required[0].needsUpdate = 1;

    // Counts the records that need an update and are not finished: "ab" and "abc", but not
    // "Other". The calls to SetStatus below bring it from 2 to 1 and then to 0.
    EXPECT_EQ(module.PendingCount(), 2);
    EXPECT_TRUE(module.Covers("abc"));
    EXPECT_FALSE(module.Covers("Other"));  // needs no update
    EXPECT_FALSE(module.Covers("ABC"));  // case counts unless told

    // Status 1 arrives with a failure text and still marks the record as finished. Finished means
    // that the record is no longer pending, not that its update succeeded.
    module.SetStatus("abc", 1, "失败");
    EXPECT_EQ(module.m_main.finished, 0);
    EXPECT_EQ(module.m_required[0].finished, 1);
    EXPECT_EQ(module.PendingCount(), 1);
    module.SetStatus("ab", 0, "");
    EXPECT_FALSE(module.NeedsAnything());

    std::vector<ModuleUpdateResult> results;
    // The results list the main record first and then the required ones in order, including
    // "Other", which needed no update and keeps the initial status 3.
    module.BuildResults(results);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].key, "ab");
    EXPECT_EQ(results[0].status, 0);
    EXPECT_EQ(results[1].name, "Long");
    EXPECT_EQ(results[1].status, 1);
    EXPECT_EQ(results[1].statusText, "失败");
    EXPECT_EQ(results[2].status, 3);
}

TEST_F(UpdateManifestTest, ReadsAModuleDescription)
{
    CUpdateModule module;
    ASSERT_TRUE(
        module.ReadDescription("<anything key=\"New\" localpath=\"game\\\"><versions version=\"2\" checksum=\"x\"/>"
                               "<reqmodules><module key=\"Dep\"/></reqmodules></anything>"));
    EXPECT_EQ(module.m_main.key, "New");
    EXPECT_EQ(module.m_main.version, "2");
    ASSERT_EQ(module.m_required.size(), 1u);
    EXPECT_TRUE(module.HasSafePaths());
    // A path that leaves its folder makes ReadDescription itself fail, whereas a manifest load
    // drops such a module and succeeds.
    EXPECT_FALSE(CUpdateModule().ReadDescription("<module key=\"Bad\" temppath=\"..\\..\\\"/>"));
    EXPECT_FALSE(CUpdateModule().ReadDescription("not xml <"));
    EXPECT_FALSE(CUpdateModule().ReadDescription(""));
}

TEST_F(UpdateManifestTest, VersionFileRoundTripKeepsOtherLines)
{
    // The two sections spell the keys differently ("lobby" and "Lobby", "Vava" and "vava"), and a
    // comment and a foreign section stand among them. A write must leave all of that in place.
    const std::string original = "; installed versions\r\n"
                                 "[CHECKSUM]\r\n"
                                 "lobby=d41d8cd98f00b204e9800998ecf8427e\r\n"
                                 "Vava=old\r\n"
                                 "[Extra]\r\n"
                                 "keep=me\r\n"
                                 "[VERSIONS]\r\n"
                                 "Lobby=1.0.0.1\r\n"
                                 "vava=0.9\r\n";
    m_folder.WriteFile("config/versions.dat", original);
    CVersionIni versions(VersionsPath());
    std::string version;
    std::string checksum;
    ASSERT_TRUE(versions.ReadModule("LOBBY", &version, &checksum));  // names compared without case
    EXPECT_EQ(version, "1.0.0.1");
    EXPECT_EQ(checksum, "d41d8cd98f00b204e9800998ecf8427e");

    // Only the value is replaced: "Vava" finds "vava" under [VERSIONS], and that line becomes
    // vava=1.0.3 with its old spelling. "Fresh" is in neither section and is added to both.
    ASSERT_TRUE(versions.WriteModule("Vava", "1.0.3", "new"));
    ASSERT_TRUE(versions.WriteModule("Fresh", "7", "f7"));
    versions.ReadModule("Vava", &version, &checksum);
    EXPECT_EQ(version, "1.0.3");
    EXPECT_EQ(checksum, "new");
    versions.ReadModule("fresh", &version, &checksum);
    EXPECT_EQ(version, "7");
    EXPECT_EQ(checksum, "f7");

    std::string file = m_folder.ReadFile("config/versions.dat");
    for (const char* line : {"; installed versions\r\n", "lobby=d41d8cd98f00b204e9800998ecf8427e\r\n",
                             "[Extra]\r\nkeep=me\r\n", "Lobby=1.0.0.1\r\n", "Vava=new\r\n", "vava=1.0.3\r\n"}) {
        EXPECT_NE(file.find(line), std::string::npos) << line << " in\n" << file;
    }
    // Both strings still hold the values of "fresh", so this shows that a missing module
    // overwrites them with empty text.
    versions.ReadModule("Missing", &version, &checksum);
    EXPECT_EQ(version, "");
    EXPECT_EQ(checksum, "");
}

TEST_F(UpdateManifestTest, VersionFileValuesAreCutTo259Bytes)
{
    // The value is 300 digits long; reading keeps the first 259 and drops 41 without an error.
    m_folder.WriteFile("config/versions.dat", "[VERSIONS]\nVava=" + std::string(300, '7') + "\n");
    CVersionIni versions(VersionsPath());
    std::string version;
    std::string checksum;
    versions.ReadModule("Vava", &version, &checksum);
    EXPECT_EQ(version, std::string(259, '7'));
}

TEST_F(UpdateManifestTest, VersionFileFolderIsCreatedAndMissingFileReadsEmpty)
{
    // The constructor creates both missing folder levels; nothing has been written yet.
    CVersionIni versions(m_folder.Path() + "deep/er/versions.dat");
    EXPECT_TRUE(m_folder.Exists("deep/er"));
    std::string version = "x";
    std::string checksum = "y";
    // A missing file is no failure: the call returns true and replaces the preset "x" and "y" with
    // empty strings.
    EXPECT_TRUE(versions.ReadModule("Vava", &version, &checksum));
    EXPECT_EQ(version, "");
    EXPECT_EQ(checksum, "");
    versions.WriteModule("Vava", "1", "2");
    EXPECT_TRUE(m_folder.Exists("deep/er/versions.dat"));
}

}  // namespace
