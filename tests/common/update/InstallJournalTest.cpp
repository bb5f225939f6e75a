// The journal of an install that replaces a set of files as one: completed or undone from any
// point it was stopped at, and never anything outside its folder.
#include "common/update/InstallJournal.h"

#include "common/update/VersionIni.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Planned {
    std::string target;  // relative to the folder
    const char* old;  // the installed content; null for a file the install adds
    std::string now;  // the new content
};

class InstallJournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "hall-journal-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        m_root = pattern + "/";
        m_folder = m_root + "hall/";
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_root); }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void Write(const std::string& path, const std::string& text)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // What the folder holds, one "name=content" a line, names sorted.
    std::string Contents() const
    {
        std::string all;
        std::vector<std::string> names;
        for (const auto& item : fs::recursive_directory_iterator(m_folder))
            if (item.is_regular_file())
                names.push_back(item.path().string().substr(m_folder.size()));
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            all += name + "=" + Read(m_folder + name) + "\n";
        return all;
    }

    // The folder as the installer leaves it once it has written the journal and renamed the
    // first `renamed` files of the plan.
    InstallJournal Install(const std::vector<Planned>& plan, size_t renamed)
    {
        InstallJournal journal;
        journal.key = "Lobby";
        journal.version = "1.0.0.2";
        journal.checksum = "c2";
        for (const Planned& file : plan) {
            InstallJournalFile entry{file.target, file.target + ".hall-new-Tmp001", ""};
            if (file.old) {
                Write(m_folder + file.target, file.old);
                entry.backup = file.target + ".hall-new-Old001";
                EXPECT_EQ(0, link((m_folder + file.target).c_str(), (m_folder + entry.backup).c_str()));
            }
            Write(m_folder + entry.temporary, file.now);
            journal.files.push_back(entry);
        }
        EXPECT_TRUE(WriteInstallJournal(m_folder, journal));
        for (size_t i = 0; i < renamed; ++i)
            EXPECT_EQ(
                0,
                rename((m_folder + journal.files[i].temporary).c_str(), (m_folder + journal.files[i].target).c_str()));
        return journal;
    }
    std::string Expected(const std::vector<Planned>& plan, bool installed) const
    {
        std::vector<std::pair<std::string, std::string>> files;
        for (const Planned& file : plan)
            if (installed || file.old)
                files.push_back({file.target, installed ? file.now : file.old});
        std::sort(files.begin(), files.end());
        std::string all;
        for (const auto& [name, content] : files)
            all += name + "=" + content + "\n";
        return all;
    }
    std::string RecordedVersion() const
    {
        std::string version, checksum;
        CVersionIni(m_folder + "config/versions.dat").ReadModule("Lobby", &version, &checksum);
        return version + "/" + checksum;
    }

    std::string m_root;
    std::string m_folder;
};

const std::vector<Planned> kPlan = {
    {"libhall_platform.so", "old library", "new library"},
    {"game/Parvio", "old client", "new client"},
    {"resource/new.png", nullptr, "new picture"},
    {"Lobby", "old lobby", "new lobby"},
};

// Stopped after any number of renames, the install is completed: every new file in place, its
// version recorded, nothing of the journal, the temporaries or the old files left.
TEST_F(InstallJournalTest, AnInstallStoppedBetweenAnyTwoRenamesIsCompleted)
{
    for (size_t renamed = 0; renamed <= kPlan.size(); ++renamed) {
        fs::remove_all(m_folder);
        Install(kPlan, renamed);
        const InstallFinish finish = FinishUnfinishedInstall(m_folder);
        EXPECT_EQ(UnfinishedInstall::kCompleted, finish.outcome) << renamed << ": " << finish.error;
        EXPECT_EQ(static_cast<int>(kPlan.size() - renamed), finish.renamed);
        EXPECT_EQ("1.0.0.2/c2", RecordedVersion());
        fs::remove(m_folder + "config/versions.dat");
        EXPECT_EQ(Expected(kPlan, true), Contents()) << renamed << " renamed";
    }
    EXPECT_EQ(UnfinishedInstall::kNone, FinishUnfinishedInstall(m_folder).outcome) << "once";
}

// A new file that is gone (or an install already undoing) cannot be completed: the old set comes
// back whole, from any point, also when the undoing itself was stopped part way.
TEST_F(InstallJournalTest, AnInstallThatCannotBeCompletedIsUndoneWhole)
{
    for (size_t renamed = 0; renamed < kPlan.size(); ++renamed) {
        for (bool undoing : {false, true}) {
            fs::remove_all(m_folder);
            InstallJournal journal = Install(kPlan, renamed);
            if (undoing) {
                // The installer had begun to put the old files back: the first one is.
                journal.undoing = true;
                ASSERT_TRUE(WriteInstallJournal(m_folder, journal));
                if (renamed > 0 && !journal.files[0].backup.empty()) {
                    ASSERT_EQ(0,
                              rename((m_folder + journal.files[0].backup).c_str(),
                                     (m_folder + journal.files[0].target).c_str()));
                }
            } else {
                fs::remove(m_folder + journal.files.back().temporary);  // the last is never renamed here
            }
            const InstallFinish finish = FinishUnfinishedInstall(m_folder);
            EXPECT_EQ(UnfinishedInstall::kUndone, finish.outcome) << renamed << (undoing ? " undoing" : "");
            EXPECT_EQ(Expected(kPlan, false), Contents()) << renamed << (undoing ? " undoing" : "");
            EXPECT_FALSE(HasInstallJournal(m_folder));
        }
    }
}

// A journal is only acted on when every path in it stays in the folder and every temporary and
// second name is its target's: anything else leaves every file where it is.
TEST_F(InstallJournalTest, AJournalNamingAnythingElseIsRefusedAndTouchesNothing)
{
    const std::string outside = m_root + "secret.txt";
    const std::string header = "hall install journal 1\ncomplete\n";
    const std::string journals[] = {
        header + "file\t../secret.txt\t../secret.txt.hall-new-Tmp001\t\n",
        header + "file\t" + outside + "\t" + outside + ".hall-new-Tmp001\t\n",
        header + "file\tgame/../../secret.txt\tgame/../../secret.txt.hall-new-Tmp001\t\n",
        header + "file\tLobby\tother.hall-new-Tmp001\t\n",
        header + "file\tLobby\tLobby.hall-new-Tmp001\tsecret.txt\n",
        header + "file\tLobby\tLobby.hall-new-Tmp%0\t\n",
        header + "file\tLobby\tLobby.hall-new-Tmp001\n",
        header + "file\tLobby\tLobby.hall-new-Tmp001\t\nfile\tLobby\tLobby.hall-new-Tmp002\t\n",
        "complete\nfile\tLobby\tLobby.hall-new-Tmp001\t\n",
    };
    for (const std::string& text : journals) {
        Write(outside, "secret");
        Write(m_root + "secret.txt.hall-new-Tmp001", "replaced");
        Write(m_folder + "Lobby", "old lobby");
        Write(m_folder + "Lobby.hall-new-Tmp001", "new lobby");
        Write(m_folder + "other.hall-new-Tmp001", "other");
        Write(InstallJournalPath(m_folder), text);
        const InstallFinish finish = FinishUnfinishedInstall(m_folder);
        EXPECT_EQ(UnfinishedInstall::kFailed, finish.outcome) << text;
        EXPECT_EQ("secret", Read(outside)) << text;
        EXPECT_EQ("old lobby", Read(m_folder + "Lobby")) << text;
    }
}

// Names may hold any byte a file name can: each field of the journal is escaped, so none ends a
// line or a field early.
TEST_F(InstallJournalTest, NamesWithLineAndFieldBreaksComeBackAsTheyWere)
{
    InstallJournal journal;
    journal.key = "Lo\tbby";
    journal.version = "1.0\n2";
    journal.checksum = "%41";
    const std::string name = "res/a\tb\nc%d\r.png";
    journal.files.push_back({name, name + ".hall-new-Tmp001", name + ".hall-new-Old001"});
    ASSERT_TRUE(WriteInstallJournal(m_folder, journal));
    InstallJournal read;
    ASSERT_TRUE(ReadInstallJournal(m_folder, &read));
    EXPECT_EQ(journal.key, read.key);
    EXPECT_EQ(journal.version, read.version);
    EXPECT_EQ(journal.checksum, read.checksum);
    ASSERT_EQ(1u, read.files.size());
    EXPECT_EQ(name, read.files[0].target);
    EXPECT_EQ(journal.files[0].temporary, read.files[0].temporary);
    EXPECT_EQ(journal.files[0].backup, read.files[0].backup);
}

}  // namespace
