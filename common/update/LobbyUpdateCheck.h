// What the lobby's check for an update of itself relies on: what a published version is, and the
// note an updater leaves beside the lobby when it could not install the lobby's update.
#pragma once

#include <string>

// A version as the update server publishes one: numbers separated by single dots ("1.0.0.2"), at
// most 63 bytes. An empty text, or a page that is not a version file (a proxy's or a captive
// portal's answer), is none.
bool IsPublishedVersion(const std::string& text);

// The lobby update an updater could not install: the version asked for, and why.
struct FailedLobbyUpdate {
    std::string version;
    std::string reason;
};

// Leaves the note in "config/lobbyupdate.ini" of the program folder (GBK, ending in "/" or "\")
// for the lobby it starts again; false when it cannot be written.
bool RecordFailedLobbyUpdate(const std::string& programFolder, const FailedLobbyUpdate& failure);
// Reads the note and removes it, so that it holds back one check only; false when there is none.
bool TakeFailedLobbyUpdate(const std::string& programFolder, FailedLobbyUpdate* failure);
