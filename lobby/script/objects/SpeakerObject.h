// The "Quarn.Speaker" script object: the loudspeaker, as the UI packages' scripts call it.
#pragma once

// Methods run on the UI thread; each takes the object at index 1 and its arguments from index 2
// and returns how many results it pushed.

#include "platform/kit/UiKit.h"

class ISpeakerSink;

// The loudspeaker behind "Quarn.Speaker". It holds the main window's interface, null until the main window's
// initialisation hands it over. UI thread only.
class CSpeakerApp {
public:
    static CSpeakerApp* GetInstance();
    void SetSink(ISpeakerSink* sink) { m_sink = sink; }
    ISpeakerSink* GetSink() const { return m_sink; }

private:
    ISpeakerSink* m_sink = nullptr;
};

class CSpeakerObject {
public:
    // The object's placeholder, made on first use and kept until the process ends.
    static void* GetObject(void* userData);

    static int SendSpeaker(lua_State* state);
};

// Registers "Quarn.Speaker" with its methods when env is not null.
void RegisterSpeakerObject(XL_LRT_ENV_HANDLE env);
