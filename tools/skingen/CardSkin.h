// The player card's and the room props bar's pictures of the default skin, and the default avatars.
#pragma once

#include <string>

// The lobby's avatars 0 .. kDefaultAvatarCount - 1 ("config.clientlogocount" of the default install).
constexpr int kDefaultAvatarCount = 12;

// Writes into the resource folder (ending in "/"): the card's bean and charm icons ("coin3.png",
// "charm.png"), the icon strip "ico.png" (14 icons of 16 x 16: the level's sun, moon and star as
// 0, 1 and 2, the home tab's house as 7, the others empty) and the props bar's background, slot
// frame and four-state buttons under "Prop/". False when a file cannot be written.
bool WriteCardSkin(const std::string& resourceFolder);

// Writes the avatars "0.png" ... as opaque 64 x 64 portraits into the folder (ending in "/").
bool WriteDefaultAvatars(const std::string& avatarFolder);
