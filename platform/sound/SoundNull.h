// The backend without an audio device: nothing starts and every stream creation fails.
#pragma once

#include "SoundBackend.h"

// Keeps no state; safe from any thread.
class CSoundNull : public ISoundBackend {
public:
    static constexpr int kNoDevice = 23;  // the code LastError gives

    bool Start() override { return false; }
    void Shutdown() override {}
    uint32_t Create(const std::string&) override { return 0; }
    bool Play(uint32_t) override { return false; }
    bool Free(uint32_t) override { return false; }
    int LastError() override { return kNoDevice; }
    void SetEndSink(EndSink) override {}
};
