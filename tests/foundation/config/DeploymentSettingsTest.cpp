// Tests of the deployment settings file.
#include "foundation/config/DeploymentSettings.h"
#include "tools/testkit/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks how the deployment settings are found, parsed, kept and replaced. Tests write a
// deploy.ini into a temporary program folder and call GetDeploymentSettings, which keeps what it
// has read. SetDeploymentSettings(nullptr) drops that, so a test must call it before a changed
// file can be seen. SetDeploymentFolders changes where the file is looked for.
const std::string kKey = "000102030405060708090a0b0c0d0e0f101112131415161718191A1B1C1D1E1F";
const std::string kIv = "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff";

// Mixes the forms the reader must accept: a comment line, spaces around one equals sign, and
// capitals in section and key names that other cases write in lower case.
std::string DeployIni(const std::string& key, const std::string& iv, const std::string& suffix)
{
    return "; generated for tests\n[Cipher]\nkey=" + key + "\niv = " + iv + "\n[login]\nDigestSuffix=" + suffix + "\n";
}

class DeploymentSettingsTest : public ::testing::Test {
protected:
    // The kept settings outlive a single test, so they are dropped both before and after each one.
    DeploymentSettingsTest() { SetDeploymentSettings(nullptr); }
    ~DeploymentSettingsTest() override { SetDeploymentSettings(nullptr); }
    TempProgramFolder m_folder;
};

TEST_F(DeploymentSettingsTest, ReadsTheFileOnce)
{
    m_folder.WriteFile("deploy.ini", DeployIni(kKey, kIv, "@abcdefghij"));
    std::string error = "stale";
    const DeploymentSettings* settings = GetDeploymentSettings(&error);
    ASSERT_NE(settings, nullptr) << error;
    EXPECT_EQ(error, "");
    // Byte i of the key is i. The text writes 0a to 0f in lower case and 1A to 1F in upper case,
    // so both kinds of hex digit are covered.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(settings->key[i], i);
    EXPECT_EQ(settings->iv[0], 0xf0);
    EXPECT_EQ(settings->iv[15], 0xff);
    EXPECT_EQ(settings->digestSuffix, "@abcdefghij");

    m_folder.WriteFile("deploy.ini", "broken");
    // The same pointer comes back although the file is now broken, so it was not read again.
    EXPECT_EQ(GetDeploymentSettings(), settings);
}

TEST_F(DeploymentSettingsTest, MissingOrMalformedFilesSayWhyWithoutValues)
{
    struct Case {
        const char* name;
        std::string content;  // empty: no file
        const char* reason;
    };
    // substr(2) cuts one byte: the short key has 62 digits instead of 64, and the bad one is back
    // at 64 but starts with zz. The long suffix has eleven letters after the @, where the accepted
    // one has ten.
    const Case cases[] = {
        {"missing", "", "missing"},
        {"short key", DeployIni(kKey.substr(2), kIv, "@abcdefghij"), "key"},
        {"bad hex", DeployIni("zz" + kKey.substr(2), kIv, "@abcdefghij"), "key"},
        {"no iv", "[cipher]\nkey=" + kKey + "\n[login]\ndigestsuffix=@abcdefghij\n", "iv"},
        {"upper-case suffix", DeployIni(kKey, kIv, "@ABCDEFGHIJ"), "digestsuffix"},
        {"long suffix", DeployIni(kKey, kIv, "@abcdefghijk"), "digestsuffix"},
    };
    for (const Case& c : cases) {
        SetDeploymentSettings(nullptr);
        // Removes the previous case's file, so that a case with empty content really has none.
        std::remove((m_folder.Path() + "deploy.ini").c_str());
        if (!c.content.empty())
            m_folder.WriteFile("deploy.ini", c.content);
        std::string error;
        EXPECT_EQ(GetDeploymentSettings(&error), nullptr) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(error.find(kIv), std::string::npos);
        EXPECT_EQ(error.find("abcdefghij"), std::string::npos);
        // A run from the middle of the key, which the shortened and the bad key contain as well;
        // searching for the whole key would miss those.
        EXPECT_EQ(error.find("0a0b0c"), std::string::npos);
    }
}

// The game client in the hall's game folder: its own file first, else the hall's one folder up.
TEST_F(DeploymentSettingsTest, TheFirstFolderHoldingTheFileCounts)
{
    const std::string game = m_folder.Path() + "game/";
    m_folder.WriteFile("game/Parvio", "");
    m_folder.WriteFile("deploy.ini", DeployIni(kKey, kIv, "@hallhallha"));
    // The game folder has no deploy.ini yet, so the lookup goes on to the second folder.
    SetDeploymentFolders({game, game + ".."});
    const DeploymentSettings* settings = GetDeploymentSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->digestSuffix, "@hallhallha");

    m_folder.WriteFile("game/deploy.ini", DeployIni(kKey, kIv, "@gamegamega"));
    // Without this the hall's settings, already kept, would be returned and the new file never
    // looked at.
    SetDeploymentSettings(nullptr);
    settings = GetDeploymentSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->digestSuffix, "@gamegamega");
    // The fixture resets only the settings, not the folder list, so the list is emptied here for
    // the tests that follow.
    SetDeploymentFolders({});
}

TEST_F(DeploymentSettingsTest, TestsInstallTheirOwn)
{
    DeploymentSettings own{};
    own.key[0] = 7;
    own.digestSuffix = "@testsuffix";
    // No deploy.ini is written in this test, so the values read back can only come from this call.
    SetDeploymentSettings(&own);
    const DeploymentSettings* settings = GetDeploymentSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->key[0], 7);
    EXPECT_EQ(settings->digestSuffix, "@testsuffix");

    SetDeploymentSettings(nullptr);
    EXPECT_EQ(GetDeploymentSettings(), nullptr);  // no file in the program folder
    EXPECT_EQ(settings->digestSuffix, "@testsuffix");  // what was handed out stays valid
}

}  // namespace
