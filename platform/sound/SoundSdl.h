// The backend on SDL2_mixer: one decoded chunk per stream, played on a mixer channel.
#pragma once

#include "SoundBackend.h"

#include <map>
#include <mutex>

struct Mix_Chunk;

// Create, Play, Free and Shutdown on one thread (the engine's); the end sink runs on SDL's audio
// thread or inside Free. Lock order: SDL's audio lock, then m_lock; SDL_mixer is never called
// while m_lock is held, so its channel-finished call-back cannot deadlock against us.
class CSoundSdl : public ISoundBackend {
public:
    ~CSoundSdl() override;

    bool Start() override;
    void Shutdown() override;
    uint32_t Create(const std::string& path) override;
    bool Play(uint32_t stream) override;
    bool Free(uint32_t stream) override;
    int LastError() override;
    void SetEndSink(EndSink sink) override;

private:
    // A channel neither playing nor known, taken for the stream; -1 when every one is busy.
    int TakeFreeChannel(uint32_t stream);
    static void OnChannelFinished(int channel);
    void ChannelFinished(int channel);

    std::mutex m_lock;  // guards what follows
    EndSink m_sink;
    std::map<uint32_t, Mix_Chunk*> m_chunks;
    std::map<int, uint32_t> m_channels;  // channel -> the stream it plays
    uint32_t m_next = 0;
    int m_error = 0;
    bool m_started = false;
};
