// How a chat line goes out through a room's game server: from the loudspeaker script object or a chat bar.
#pragma once

#include <cstdint>

struct ChatRecord;

// Implemented by the main window (given to the loudspeaker script object) and by a room (given to
// its chat bar). Called on the UI thread.
class ISpeakerSink {
public:
    // The mode: 0 sends the record as message 18003 from the room of its matchid (the main
    // window) or from this room (a room); for a room, 1 only tells the player that lines come too
    // fast and sends nothing. The main window hands a line on to its room with mode 0.
    virtual void OnSpeaker(ChatRecord* record, int32_t mode) = 0;

protected:
    ~ISpeakerSink() = default;
};
