// The contract between the game client and a game module: records, the two interfaces, the exports.
#pragma once

// Shared by the host and every module, built by the same compiler: the order of the virtual
// operations below is the contract. A module is "<game>/<game>.so" in the game folder and exports
// GameModuleVersion, CreateGameWnd and DestroyGameWnd with C linkage. The host asks
// GameModuleVersion first and refuses a module whose answer is not its own kGameModuleVersion.

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "platform/win/WinDefs.h"

class CWnd;

// Changes whenever the order of an interface's operations, a record or a calling rule below changes.
constexpr int32_t kGameModuleVersion = 1;

// The module contract's own records (the lobby has a different record of the same name).
namespace gamemodule {

// One player as the table window and the module exchange it (by value; the offsets bind).
struct PlayerGameInfo {
    int32_t value1;
    int32_t value2;
    int16_t clientlogo;
    char nickname[22];
    int16_t sex;
    uint8_t padding[2];
    int32_t value3;
    int32_t value4;
    int32_t value5;
};
static_assert(sizeof(PlayerGameInfo) == 48);
static_assert(offsetof(PlayerGameInfo, nickname) == 10 && offsetof(PlayerGameInfo, sex) == 32);

// A match's state and the signed-in player's brief, as the lobby sends it in message 20010.
struct MatchInit {
    int32_t matchid;
    int32_t lefttime;
    int32_t signup;
    char waitmatch[32];
    char nickname[21];
    int8_t sex;
    int32_t avatar;
    int32_t identity;  // -1 for a member whose membership ran out
    int32_t baseextra;
};
static_assert(sizeof(MatchInit) == 80);
static_assert(offsetof(MatchInit, waitmatch) == 12 && offsetof(MatchInit, avatar) == 68);

}  // namespace gamemodule

// The block a module hands to IGameFrame::OnData to show a game tip: int16 kGameTipTag, then an
// int32, the int32 type and a length-prefixed text (at most 500 bytes), as the message stream
// writes them.
constexpr int16_t kGameTipTag = 1401;
struct GAMETIPMSG {
    int32_t value;
    int32_t type;  // 1 a tip with its heading, 2 the text alone
    char text[504];
};
static_assert(sizeof(GAMETIPMSG) == 512);

// What a module may ask of the host. Called by the module on the UI thread, except
// SendGameData, OnUpDatePlayerGameInfo and PlaySound/PlaySoundList, which are safe from any thread.
class IGameFrame {
public:
    virtual ~IGameFrame() = default;
    // As the table window's close button.
    virtual void CloseGame() = 0;
    // Game data for the server (message 18002); data longer than 4076 bytes is not sent.
    virtual void SendGameData(const void* data, unsigned len) = 0;
    virtual void OnUpDatePlayerGameInfo(int pos, gamemodule::PlayerGameInfo info) = 0;
    virtual void SendPlayerAct() = 0;
    // A GAMETIPMSG block, or a text shown in the chat.
    virtual void OnData(int kind, const char* data, int len) = 0;
    // Modes: 0 and 1 once, 2 looped; a name from the module stays inside the game folder.
    virtual int PlaySound(const std::string& file, int mode) = 0;
    // Modes: 3 the list once in order, 4 in a cycle, 5 at random for ever.
    virtual int PlaySoundList(const std::list<std::string>& files, int mode) = 0;
    // Stops the lists (modes 3 to 5); loops and single sounds play on. Always false.
    virtual bool StopAllSounds() = 0;
    virtual BOOL FlashWindow(BOOL invert) = 0;
};

// What the host tells a module. Called on the UI thread. The host never calls the first and the
// tenth operation; they keep the places of the others.
class IGameWnd {
public:
    virtual ~IGameWnd() = default;
    virtual void Init(int matchid, int playmode, const char* gamename) = 0;
    virtual void OnGameData(const void* data, int len) = 0;
    virtual void Close() = 0;
    // The game area in the table window's client coordinates.
    virtual void MoveWindow(int x, int y, int cx, int cy) = 0;
    virtual void OnMatchInit(gamemodule::MatchInit record) = 0;
    virtual void OnSignUpNum(int signupnum) = 0;
    virtual void OnMatchStart() = 0;
    virtual void OnMatchStep(const char* text1, const char* text2, const char* text5, const char* text3,
                             const char* text4) = 0;
    virtual void Reserved() {}
    virtual void OnChatMsg(int channel, const char* text) = 0;
    virtual void OnNotify(int code, const char* data, int len) = 0;
    virtual void OnActivate(UINT state, CWnd* other, BOOL minimized) = 0;
};

// The exports of a module. GameModuleVersion answers the kGameModuleVersion the module was built with.
extern "C" {
using GameModuleVersionFn = int32_t (*)();
using CreateGameWndFn = IGameWnd* (*)(CWnd* tablewindow, IGameFrame* frame);
using DestroyGameWndFn = void (*)(IGameWnd* wnd);
}
