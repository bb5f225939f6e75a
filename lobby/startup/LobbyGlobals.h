// Process-wide state that the lobby's start-up sets and its windows read.
#pragma once

#include <cstdint>
#include <string>

// The sensitive-word check: the first listed word found in a GBK text, or null for a clean text.
using SensitiveWordCheck = const char* (*)(const char* text);

// Null until the module is loaded and after it is freed; callers test for null first.
// Safe from any thread.
SensitiveWordCheck GetSensitiveWordCheck();
void SetSensitiveWordCheck(SensitiveWordCheck check);

// The avatar counts of the configuration. Set on the UI thread before the main window exists,
// read afterwards.
struct AvatarCounts {
    int32_t lobby = 4;  // "config.lobbylogocount", 4 to 25
    int32_t client = 0;  // "config.clientlogocount"
    int32_t vipLobby = 0;  // "config.viplobbylogocount"
    int32_t vipClient = 0;  // "config.vipclientlogocount", also the number of avatars preloaded
};
const AvatarCounts& GetAvatarCounts();
void SetAvatarCounts(const AvatarCounts& counts);

// "config.lobbylogocount": 25 when above 25, 4 when 4 or below.
int32_t ClampLobbyLogoCount(int32_t count);
// The number of avatars to preload: 0 to 300 (number 301 is the room's own image).
int32_t ClampPreloadCount(int32_t count);

// The name of this lobby's log: "lobby_" and the process id, so that lobbies run from one program
// folder each write their own file ("log/<year>-<month>/lobby_<pid>_<date>.log").
std::string LobbyLogName();

// The public address (at most 18 characters, empty until the lookup succeeds) and the city and
// network-provider numbers of its location (0 until known). Written by the lookup thread, read
// from any thread: each read gives either the old or the complete new value.
std::string GetPublicAddressText();
int32_t GetCityNumber();
int32_t GetProviderNumber();
void SetPublicAddressText(const std::string& text);
void SetIpLocation(int32_t city, int32_t provider);
