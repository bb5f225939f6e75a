// What a player list tells its owner: a right click, with the player under it or none.
#pragma once

struct RoomPlayer;

class IPlayerListSink {
public:
    // x and y in the list's client coordinates; button is always 2. Called on the UI thread.
    virtual void OnPlayerClick(RoomPlayer* player, int x, int y, int button) = 0;

protected:
    ~IPlayerListSink() = default;
};
