// Tests of the password digest against MD5 computed independently with OpenSSL.
#include "foundation/config/PasswordDigest.h"
#include "foundation/config/DeploymentSettings.h"
#include "foundation/config/GlobalConfig.h"
#include "tools/testkit/TempProgramFolder.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

namespace {

// Checks when the password digest appends the deployment suffix and when it hashes the bare
// password, against MD5 hex made directly through OpenSSL. The area id, read from a
// stringtable.dat in a temporary program folder, and the deployment settings are both process-wide
// and together decide the result. The fixture sets the suffix first and clears both again when a
// test ends.
std::string OpenSslMd5Hex(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

class PasswordDigestTest : public ::testing::Test {
protected:
    PasswordDigestTest()
    {
        DeploymentSettings settings{};
        settings.digestSuffix = "@qwertyuiop";
        SetDeploymentSettings(&settings);
    }
    ~PasswordDigestTest() override
    {
        SetDeploymentSettings(nullptr);
        // The file must go before the reload, or this test's area id would stay loaded for the
        // next one. The folder is a member, so it still exists while this body runs.
        std::remove((m_folder.Path() + "stringtable.dat").c_str());
        CGlobalConfig::Load();
    }
    void SetArea(const std::string& chunk)
    {
        m_folder.WriteFile("stringtable.dat", chunk);
        CGlobalConfig::Load();
    }
    TempProgramFolder m_folder;
};

TEST_F(PasswordDigestTest, PlainInArea430000SaltedElsewhere)
{
    const std::string password = "secret\xC3\xA9Pw";
    SetArea("config = { areaid = 430000 }");
    EXPECT_EQ(PasswordDigest(password.c_str()), OpenSslMd5Hex(password));
    EXPECT_EQ(PasswordDigestString(password), OpenSslMd5Hex(password));

    // Another number, the right digits as a string and a missing entry all count as elsewhere.
    for (const char* chunk : {"config = { areaid = 1 }", "config = { areaid = '430000' }", "config = {}"}) {
        SetArea(chunk);
        EXPECT_EQ(PasswordDigestString(password), OpenSslMd5Hex(password + "@qwertyuiop")) << chunk;
    }
    // Up to the first zero byte only.
    EXPECT_EQ(PasswordDigestString(std::string("abc\0def", 7)), OpenSslMd5Hex("abc@qwertyuiop"));
}

TEST_F(PasswordDigestTest, NoDigestWithoutDeploymentSettings)
{
    SetDeploymentSettings(nullptr);
    SetArea("config = { areaid = 2 }");
    EXPECT_EQ(PasswordDigest("secret"), "");
    SetArea("config = { areaid = 430000 }");
    EXPECT_EQ(PasswordDigest("secret"), OpenSslMd5Hex("secret"));
}

}  // namespace
