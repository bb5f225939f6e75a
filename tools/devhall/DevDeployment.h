// The development hall's copy of the deployment settings: read from the program folder, made when missing.
#pragma once

#include "tools/hallsim/SimCipher.h"

#include <string>

namespace devhall {

struct DevDeployment {
    hallsim::SimKeys keys{};
    std::string digestSuffix;  // "@" and ten lower-case letters
};

// Reads <programFolder>/deploy.ini ([cipher] key, iv in hex; [login] digestsuffix). When the file
// is missing, writes one with fresh random values (mode 0600) and sets *created. False with *error
// (never quoting a value) when it cannot be read, is malformed or cannot be written.
bool LoadOrCreateDeployment(const std::string& programFolder, DevDeployment* out, bool* created, std::string* error);

// The digest the lobby sends for a password (GBK bytes): lower-case MD5 hex of the password and the
// suffix, or of the password alone in area 430000.
std::string PasswordDigest(const DevDeployment& deployment, int32_t areaid, const std::string& password);

}  // namespace devhall
