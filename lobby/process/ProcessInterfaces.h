// The interfaces of child-program control, their ids and the query convention; shared with modules.
#pragma once

// The slot order of every interface is the contract with modules built apart: each begins with
// Release (destroys the object) and QueryInterface, and none has a virtual destructor.

#include "platform/win/WinDefs.h"

#include <cstdint>
#include <cstring>

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

inline bool operator==(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// The version every request of the lobby passes.
constexpr DWORD kProcessInterfaceVersion = 0x06010100;

// Highest byte 6, second 1, third 0 or 1, lowest 0.
inline bool IsAcceptedInterfaceVersion(DWORD version)
{
    return (version >> 24) == 6 && ((version >> 16) & 0xFF) == 1 && ((version >> 8) & 0xFF) <= 1 &&
        (version & 0xFF) == 0;
}

inline constexpr GUID IID_IUnknownEx = {0x5FEEC21E, 0xDBF3, 0x46F0, {0x9F, 0x57, 0xD1, 0xCD, 0x71, 0x1C, 0x46, 0xDE}};
inline constexpr GUID IID_IProcessControl = {
    0x71733503, 0x9D41, 0x429E, {0x8A, 0xF0, 0x78, 0x40, 0x61, 0x86, 0x01, 0xBE}};
inline constexpr GUID IID_IProcessControlSink = {
    0xC770827B, 0xDEB5, 0x471C, {0x8E, 0xF5, 0x42, 0x34, 0x63, 0xE8, 0x72, 0x2E}};
inline constexpr GUID IID_IProcessManager = {
    0x68B8EAC6, 0x366F, 0x4C5C, {0xB8, 0xD1, 0xF4, 0x7E, 0x13, 0xF3, 0x55, 0x88}};
inline constexpr GUID IID_IProcessManagerSink = {
    0xF3A80930, 0x377C, 0x40AD, {0xA1, 0x65, 0xF9, 0x02, 0x76, 0x09, 0x49, 0x85}};

// Packet kinds (COPYDATASTRUCT dwData).
constexpr uintptr_t IDT_IMMEDIATE = 0x101;
constexpr uintptr_t IDT_ASYNCHRONISM = 0x201;

// Packet: version, size (8 + data), main id, sub id (uint16 each), then the data.
constexpr WORD kPacketVersion = 1;
constexpr size_t kPacketHeaderSize = 8;
constexpr size_t kMaxPacketData = 10232;

// Main id 2 is the link's own channel; the child sends these two.
constexpr WORD IPC_MAIN_CONTROL = 2;
constexpr WORD IPC_SUB_PROCESS_READY = 1;
constexpr WORD IPC_SUB_PROCESS_CLOSING = 2;

// The lobby's own channels. To the child the sub id is the wire id of what the data carries:
// game data (GameMsgId::GameData) on IPC_MAIN_GAME, the room (ShellMsgId::RoomInfo) and a match's
// start (GameMsgId::MatchStart) on IPC_MAIN_ROOM, pages of the table's players
// (GameMsgId::PlayerList) on IPC_MAIN_PLAYERS. From the child, IPC_MAIN_GAME with
// IPC_SUB_GAME_SERVER carries a message for the game server.
constexpr WORD IPC_MAIN_GAME = 1;
constexpr WORD IPC_SUB_GAME_SERVER = 1;
constexpr WORD IPC_MAIN_ROOM = 3;
constexpr WORD IPC_MAIN_PLAYERS = 4;

class IUnknownEx {
public:
    virtual void Release() = 0;
    virtual void* QueryInterface(const GUID* id, DWORD version) = 0;

protected:
    ~IUnknownEx() = default;
};

class IProcessControl : public IUnknownEx {
public:
    virtual HWND GetControlWindow() = 0;
    virtual bool SetSink(IUnknownEx* sink) = 0;
    virtual bool Create() = 0;
    virtual bool Close() = 0;
    // The asynchronous kind: the receiver queues the packet and handles it from a posted message.
    virtual bool SendData(HWND target, WORD mainId, WORD subId, const void* data, WORD size) = 0;
    virtual bool SendCommand(HWND target, WORD mainId, WORD subId) = 0;
    // The immediate kind: the receiver handles the packet when it arrives.
    virtual bool SendDataImmediate(HWND target, WORD mainId, WORD subId, const void* data, WORD size) = 0;

protected:
    ~IProcessControl() = default;
};

class IProcessControlSink : public IUnknownEx {
public:
    virtual bool OnProcessControlData(WORD mainId, WORD subId, const void* data, WORD size, HWND sender) = 0;

protected:
    ~IProcessControlSink() = default;
};

// Implemented by the owner of a CProcessManager; called on the UI thread.
class IProcessManagerSink : public IUnknownEx {
public:
    virtual bool OnProcessLost() = 0;
    virtual bool OnProcessClosed(DWORD exitCode) = 0;
    virtual bool OnProcessReady(bool alreadyRunning) = 0;
    virtual bool OnProcessData(WORD mainId, WORD subId, const void* data, WORD size) = 0;

protected:
    ~IProcessManagerSink() = default;
};

// The export offered to modules: a new CProcessControl answering id and version, or null.
extern "C" void* CreateProcessControl(const GUID* id, DWORD version);
