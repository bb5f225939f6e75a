// The lottery script object's way to the rooms: lottery information and leaving a room.
#pragma once

#include <cstdint>

// Implemented by the main window; given to the lottery script object. Called on the UI thread.
class ILotterySink {
public:
    // Message 18093 on the game link of the room of the matchid, when there is one; always false.
    virtual bool GetLotteryInfo(int32_t matchid) = 0;
    // Closes the tab of the room of the matchid, as its close box does; always true.
    virtual bool ExitRoom(int32_t matchid) = 0;

protected:
    ~ILotterySink() = default;
};
