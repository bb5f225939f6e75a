// The room's player menu as a list of entries: the server's template filtered for one target player.
#pragma once

// Pure rules, no window: the room shows the list with CMenuXP (ShowPlayerMenu) and tests read it
// as it is. A command tag of the template decides what an item does before any text of the
// target is put into the item, so a nickname that reads like a tag is only ever shown.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/protocol/RoomRecords.h"
#include "foundation/util/RoomPlayer.h"

class CMenuXP;
class CWnd;

namespace PlayerMenu {

// Command tags of the template; an item's command is its tag + kCommandBase.
enum Tag : int {
    kNone = 0,
    kSeparatorTag = 99,
    kBecomeMember = 1001,
    kWhisper = 1002,
    kAskToLeave = 1003,
    kLookOn = 1004,
    kLookOnText = 1005,
    kInvite = 1006,
    kFollow = 1007,
    kShun = 1008,
    kJoinTable = 1009,
    kText = 1025,
    kCopyNumber = 1051,
    kCopyNickname = 1052,
    kProfile = 1053,
};
constexpr int kCommandBase = 3024;
// The fixed first three items and the game-master consoles.
constexpr int kCopyNumberCommand = 4075, kCopyNicknameCommand = 4076, kProfileCommand = 4077;
constexpr int kGmUserCommand = 4122, kGmSystemCommand = 4123;
// A gift's command is its item id + kGiftCommandBase; only ids 0 to kLastGiftId are listed.
constexpr int kGiftCommandBase = 4124, kLastGiftId = 100;

constexpr int32_t kLookingOn = 0x80000;

// One entry of the menu: a command item, a separator, or a gift submenu with its items.
struct Entry {
    enum Kind { Item, Separator, Submenu };
    Kind kind = Item;
    int command = 0;
    std::string text;  // GBK
    bool grayed = false;
    bool relationIcon = false;  // the follow or shun mark: the stored relation is that one
    std::vector<Entry> items;  // a submenu's gifts
};

// What the menu is built from: the gift entries by item id, with their category, currency and
// price.
struct Context {
    RoomPlayer target;
    RoomPlayer self;
    bool targetIsSelf = false;
    int32_t relation = 0;  // the signed-in player's stored relation to the target (1 follow, 2 shun)
    std::map<int32_t, EntryListItem> gifts;
    // The text of the target's player-list column of a kind (1 to 69).
    std::function<std::string(int32_t kind, const RoomPlayer& player)> columnText;
};

// One template item: its tag (0 for no entry), the text to show and whether it is grayed.
int FilterMenuItem(const Context& context, const std::string& item, std::string& text, bool& grayed);

// The whole menu for the comma-separated template.
std::vector<Entry> Build(const Context& context, const std::string& menuTemplate);

// Shows the entries as an owner-drawn popup at the screen point with the owner getting the
// choice as WM_COMMAND; returns once the menu closed.
void Show(const std::vector<Entry>& entries, int x, int y, CWnd* owner);

}  // namespace PlayerMenu
