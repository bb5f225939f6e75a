// The room pictures of the default skin: the seated players, chairs, the table, the lock and the raised hand.
#pragma once

#include <QImage>

#include <string>

// Seat directions of the avatar and chair strips, as the rooms' table layouts name them
// ("chairindex"): the players at the back of a table face the viewer, the players at the front
// are seen from behind and cover the table.
enum RoomDirection {
    kFrontLeft = 1,  // seen from behind, facing up to the right
    kBackLeft = 2,  // facing the viewer, turned to the right
    kBackCentre = 3,  // facing the viewer
    kBackRight = 4,  // facing the viewer, turned to the left
    kFrontRight = 5,  // seen from behind, facing up to the left
    kFrontCentre = 6,  // seen from behind
    kDirectionCount = 6,
};

// One avatar's strip: for each direction an idle and a playing frame of 76 x 146, side by side.
QImage RoomAvatarStrip(int number);
// Chairs of frameWidth x frameHeight for the six directions, then the backs of chairs 1 and 5
// (frames 7 and 8), which cover a player sitting in front of a table.
QImage RoomChairStrip(int frameWidth, int frameHeight);

// Writes Room/举手.png, Room/lock.png, Room/table.png, Room/chair.png and the avatar strips
// Room/Avatar/player0.png ... into the resource folder (ending in "/"). False when a file cannot
// be written.
bool WriteRoomSkin(const std::string& resourceFolder);
