// The players' avatars of the default install: head-and-shoulders portraits, one look a number.
#pragma once

#include <QImage>

#include <string>

// Avatar pictures of the program folder's "head/" folder: numbers below kPlainAvatars are for
// every player, the rest for members only (a gold rim and a crown tell them apart).
constexpr int kPlainAvatars = 12;
constexpr int kMemberAvatars = 16;
constexpr int kAvatarSize = 96;  // the grids and the card take the 96 x 96 picture and shrink it

// Avatar number (0 .. kMemberAvatars - 1) as an opaque kAvatarSize square.
QImage AvatarPicture(int number);

// Writes head/0.png .. head/<kMemberAvatars - 1>.png into the folder (ends in "/", made when
// missing); false when a file cannot be written.
bool WriteAvatars(const std::string& headFolder);
