// What the lobby's check for an update of itself relies on: what a published version is, and the
// record of the lobby's last hand-over to the updater.
#pragma once

#include <string>

// A version as the update server publishes one: numbers separated by single dots ("1.0.0.2"), at
// most 63 bytes. An empty text, or a page that is not a version file (a proxy's or a captive
// portal's answer), is none.
bool IsPublishedVersion(const std::string& text);

// The last time the lobby handed itself to the updater: the published version it asked for, and
// the lobby installed once the updater was done with it (config/versions.dat's version and
// checksum of "Lobby"). The lobby writes it as it hands itself over (what is installed then), the
// updater again as it ends (what it installed, and how it ended). A start that finds the same
// published version with the same lobby installed does not hand itself over again: whatever the
// updater did, doing it again changes nothing (a site that publishes a version its update lists
// do not bring, a package that does not install).
struct LobbyHandOver {
    std::string asked;
    std::string version;
    std::string checksum;
    std::string outcome;  // how the update ended, for the log; empty while it has not
};

// Writes the record "config/lobbyupdate.ini" of the program folder (GBK, ending in "/" or "");
// false when it cannot be written (errno says why).
bool RecordLobbyHandOver(const std::string& programFolder, const LobbyHandOver& handOver);
// Reads the record; false when there is none.
bool ReadLobbyHandOver(const std::string& programFolder, LobbyHandOver* handOver);
// Whether the lobby, installed in that version and checksum, was handed over for the published
// version already.
bool WasHandedOverFor(const LobbyHandOver& handOver, const std::string& published, const std::string& version,
                      const std::string& checksum);
