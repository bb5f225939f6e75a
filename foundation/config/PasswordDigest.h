// The digest of a password that the lobby sends and stores in place of the password.
#pragma once

#include <string>

// Md5Hex of the password followed by the deployment's digest suffix; in area 430000
// ("config.areaid" of the global configuration) Md5Hex of the password alone, as its servers
// expect. Without deployment settings (outside area 430000) the digest cannot be made: the
// result is empty and the reason is logged. Safe from any thread. Needs hall_config.
std::string PasswordDigest(const char* password);
std::string PasswordDigestString(const std::string& password);
