// The deployment settings shared by all programs and servers, read from "deploy.ini".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The cipher's default key and initialisation vector, and the password-digest suffix.
struct DeploymentSettings {
    uint8_t key[32];
    uint8_t iv[16];
    std::string digestSuffix;
};

// Reads <program folder>/deploy.ini once; null when it is missing or malformed (*error says why,
// never the values). The outcome is kept: later calls answer from it without reading the file.
// Its values are never logged. Safe from any thread; a returned pointer stays valid until exit.
//   [cipher]  key=<64 hex digits>  iv=<32 hex digits>
//   [login]   digestsuffix=<"@" and ten lower-case letters>
const DeploymentSettings* GetDeploymentSettings(std::string* error = nullptr);

// The folders searched for deploy.ini, in order; the first that holds one counts (default: the
// program folder alone). The game client, installed in the hall's game folder, also reads the
// hall's. Call before the first GetDeploymentSettings.
void SetDeploymentFolders(std::vector<std::string> folders);

// Tests: install settings of their own (copied); null forgets them, so the next call reads the
// file again.
void SetDeploymentSettings(const DeploymentSettings* settings);
