// The records the lobby and the updater exchange in the pipe's data messages, and their layouts.
#pragma once

// Every record is a fixed layout of little-endian 32-bit integers and NUL-padded GBK text
// arrays behind an 8-byte head (size, id). Writers clear the record first; a text that fills its
// array has no terminator. A name, key, address, path or version must fit its array whole and hold
// no NUL (cut, it would name something else): a writer given one that does not makes no record (an
// empty one). A text for the player (12819's text) is cut to its array at a whole character.
// Readers refuse a record shorter than its layout and take a text up to its first NUL or the end of
// its array, never further. Plain functions on values: safe from any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum LobbyUpdaterMessageId : uint32_t {
    MSG_ADD_UPDATE_SERVER = 12817,  // lobby -> updater
    MSG_START_TASK = 12818,  // lobby -> updater
    MSG_TASK_STATUS = 12819,  // updater -> lobby
    MSG_UPDATE_AFTER_EXIT = 12820,  // lobby -> updater
    MSG_LOBBY_UPDATE_RESULT = 12821,  // updater -> lobby
    MSG_CLOSE_UPDATER = 12822,  // lobby -> updater
    MSG_SET_WINDOW_POS = 12823,  // lobby -> updater
    MSG_KEY_CASE = 12824,  // lobby -> updater
    MSG_LOBBY_VALUE = 12825,  // lobby -> updater
    MSG_UPDATER_REPORT = 12826,  // updater -> lobby
    MSG_CLOSE_LOBBY = 12827,  // updater -> lobby
    MSG_LOBBY_SIGNAL = 12828,  // lobby -> updater
};

// The size of an id's layout (for 12821 its fixed part); 0 for an id outside 12817-12828.
uint32_t LobbyUpdaterMessageSize(uint32_t id);

struct LobbyUpdaterHead {
    uint32_t size = 0;
    uint32_t id = 0;
};

// The head of a received body; false when the body is shorter than 8 bytes or than the
// layout of its id. An unknown id passes: the handlers ignore it.
bool ReadLobbyUpdaterHead(const void* body, size_t length, LobbyUpdaterHead* head);

// 12817: one update server.
struct AddUpdateServerMessage {
    std::string address;  // 1024 bytes
    int32_t type = 0;
    int32_t extra = 0;
};

// 12818: one module record to download and install.
struct StartTaskMessage {
    int32_t serverType = 0;
    std::string name;  // 256
    std::string key;  // 256
    std::string localPath;  // 1024
    std::string netPath;  // 1024
    std::string tempPath;  // 1024
};

// 12819: how a task ended; status 0 success, 1 failed, 2 cancelled.
struct TaskStatusMessage {
    std::string key;  // 256
    std::string name;  // 256
    int32_t status = 0;
    std::string text;  // 1024
};

// 12820: update the lobby once it has exited.
struct UpdateAfterExitMessage {
    int32_t serverType = 0;
    std::string name;  // 256
    std::string key;  // 256
    std::string localPath;  // 1024
    std::string netPath;  // 1024
    std::string tempPath;  // 1024
    int32_t mode = 0;
    int32_t flags = 0;
    int32_t stay = 0;
    std::string version;  // 260
    std::string lobbyPath;  // 260
};

// 12821: the result of a lobby update; the text runs to the end of the record.
struct LobbyUpdateResultMessage {
    int32_t error = 0;
    std::string text;
};

// 12823: the arguments of SetWindowPos for the updater's window.
struct SetWindowPosMessage {
    int32_t insertAfter = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t cx = 0;
    int32_t cy = 0;
    int32_t flags = 0;
};

// 12826: four values for the lobby's owner.
struct UpdaterReportMessage {
    int32_t values[4] = {0, 0, 0, 0};
};

std::vector<uint8_t> WriteAddUpdateServer(const AddUpdateServerMessage& message);
std::vector<uint8_t> WriteStartTask(const StartTaskMessage& message);
std::vector<uint8_t> WriteTaskStatus(const TaskStatusMessage& message);
std::vector<uint8_t> WriteUpdateAfterExit(const UpdateAfterExitMessage& message);
std::vector<uint8_t> WriteLobbyUpdateResult(const LobbyUpdateResultMessage& message);
std::vector<uint8_t> WriteSetWindowPos(const SetWindowPosMessage& message);
std::vector<uint8_t> WriteUpdaterReport(const UpdaterReportMessage& message);
// 12822, 12824, 12825 and 12827: one value at offset 8.
std::vector<uint8_t> WriteValueMessage(uint32_t id, int32_t value);
// 12828: the head alone.
std::vector<uint8_t> WriteLobbySignal();

// Each reader is false, leaving *out alone, when the body is not a whole record of its id.
bool ReadAddUpdateServer(const void* body, size_t length, AddUpdateServerMessage* out);
bool ReadStartTask(const void* body, size_t length, StartTaskMessage* out);
bool ReadTaskStatus(const void* body, size_t length, TaskStatusMessage* out);
bool ReadUpdateAfterExit(const void* body, size_t length, UpdateAfterExitMessage* out);
bool ReadLobbyUpdateResult(const void* body, size_t length, LobbyUpdateResultMessage* out);
bool ReadSetWindowPos(const void* body, size_t length, SetWindowPosMessage* out);
bool ReadUpdaterReport(const void* body, size_t length, UpdaterReportMessage* out);
bool ReadValueMessage(const void* body, size_t length, uint32_t id, int32_t* value);
