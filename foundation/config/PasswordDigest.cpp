// The digest of a password that the lobby sends and stores in place of the password.
#include "PasswordDigest.h"

#include "foundation/util/Md5.h"
#include "foundation/base/Log.h"
#include "DeploymentSettings.h"
#include "GlobalConfig.h"

namespace {
// The area whose servers expect the plain MD5 of the password.
constexpr int32_t kPlainDigestArea = 430000;
}  // namespace

std::string PasswordDigest(const char* password)
{
    // The digest covers the text up to its first zero byte, as Md5Hex does.
    std::string text = password ? password : "";
    if (CGlobalConfig::GetInt("config.areaid", 0) != kPlainDigestArea) {
        std::string error;
        const DeploymentSettings* settings = GetDeploymentSettings(&error);
        if (!settings) {
            LogFormat(LOG_ERROR, "password digest unavailable: %s", error.c_str());
            return std::string();
        }
        text += settings->digestSuffix;
    }
    return Md5Hex(text);
}

std::string PasswordDigestString(const std::string& password)
{
    return PasswordDigest(password.c_str());
}
