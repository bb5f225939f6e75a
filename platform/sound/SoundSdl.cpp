// The backend on SDL2_mixer: one decoded chunk per stream, played on a mixer channel.
#include "SoundSdl.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <vector>

namespace {

// SDL_mixer's channel-finished call-back is process-wide: it reaches the one started backend.
std::atomic<CSoundSdl*> g_active{nullptr};

// Error codes LastError gives.
enum { kInitFailed = 1, kCreateFailed = 2, kPlayFailed = 3 };

}  // namespace

CSoundSdl::~CSoundSdl()
{
    Shutdown();
}

bool CSoundSdl::Start()
{
    if (m_started)
        return true;
    // The audio subsystem brings SDL's events, which would take SIGINT and SIGTERM for a quit
    // event nobody reads: the program keeps its own handling of the end signals.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        m_error = kInitFailed;
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_error = kInitFailed;
        return false;
    }
    Mix_AllocateChannels(16);
    g_active = this;
    Mix_ChannelFinished(&CSoundSdl::OnChannelFinished);
    m_started = true;
    return true;
}

void CSoundSdl::Shutdown()
{
    if (!m_started)
        return;
    std::map<uint32_t, Mix_Chunk*> chunks;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        chunks.swap(m_chunks);
        m_channels.clear();
    }
    Mix_HaltChannel(-1);
    Mix_ChannelFinished(nullptr);
    g_active = nullptr;
    for (auto& entry : chunks)
        Mix_FreeChunk(entry.second);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_started = false;
}

uint32_t CSoundSdl::Create(const std::string& path)
{
    Mix_Chunk* chunk = m_started ? Mix_LoadWAV(path.c_str()) : nullptr;
    std::lock_guard<std::mutex> lock(m_lock);
    if (!chunk) {
        m_error = kCreateFailed;
        return 0;
    }
    m_chunks[++m_next] = chunk;
    return m_next;
}

bool CSoundSdl::Play(uint32_t stream)
{
    Mix_Chunk* chunk = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto found = m_chunks.find(stream);
        if (found != m_chunks.end())
            chunk = found->second;
    }
    if (!chunk)
        return false;
    // The audio lock keeps the channel from finishing before it is known to be ours.
    SDL_LockAudio();
    int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel < 0) {
        Mix_AllocateChannels(Mix_AllocateChannels(-1) * 2);
        channel = Mix_PlayChannel(-1, chunk, 0);
    }
    if (channel >= 0) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_channels[channel] = stream;
    }
    SDL_UnlockAudio();
    if (channel < 0) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_error = kPlayFailed;
        return false;
    }
    return true;
}

bool CSoundSdl::Free(uint32_t stream)
{
    Mix_Chunk* chunk = nullptr;
    std::vector<int> channels;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto found = m_chunks.find(stream);
        if (found == m_chunks.end())
            return false;
        chunk = found->second;
        m_chunks.erase(found);
        // Forgotten first: the halt below reports nothing for it.
        for (auto it = m_channels.begin(); it != m_channels.end();) {
            if (it->second == stream) {
                channels.push_back(it->first);
                it = m_channels.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (int channel : channels)
        Mix_HaltChannel(channel);
    Mix_FreeChunk(chunk);
    return true;
}

int CSoundSdl::LastError()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_error;
}

void CSoundSdl::SetEndSink(EndSink sink)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sink = std::move(sink);
}

void CSoundSdl::OnChannelFinished(int channel)
{
    if (CSoundSdl* active = g_active.load())
        active->ChannelFinished(channel);
}

void CSoundSdl::ChannelFinished(int channel)
{
    uint32_t stream = 0;
    EndSink sink;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto found = m_channels.find(channel);
        if (found == m_channels.end())
            return;
        stream = found->second;
        m_channels.erase(found);
        sink = m_sink;
    }
    if (sink)
        sink(stream);
}
