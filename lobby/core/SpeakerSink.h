// The loudspeaker script object's way to the rooms: a loudspeaker line sent by a room's game server.
#pragma once

#include <cstdint>

struct ChatRecord;

// Implemented by the main window; given to the loudspeaker script object. Called on the UI thread.
class ISpeakerSink {
public:
    // The room of the record's matchid sends it as message 18003; the int is not used.
    virtual void OnSpeaker(ChatRecord* record, int32_t value) = 0;

protected:
    ~ISpeakerSink() = default;
};
