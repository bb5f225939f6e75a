// The backend on SDL2_mixer: one decoded chunk per stream, played on a mixer channel.
#include "SoundSdl.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// SDL_mixer's channel-finished call-back is process-wide: it reaches the one started backend.
std::atomic<CSoundSdl*> g_active{nullptr};

// Error codes LastError gives.
enum { kInitFailed = 1, kCreateFailed = 2, kPlayFailed = 3 };

// The audio subsystem of a start that found no device is let go of on a thread of its own:
// SDL's quit joins its device watch (ALSA's hot-plug thread), which sleeps 100 ms at a time, and
// held the table window's start that long on a machine without sound. The next start and the
// program's end wait for it. Thread contract: Begin and Wait on the thread that starts the backend.
class CAudioRelease {
public:
    ~CAudioRelease() { Wait(); }
    void Begin()
    {
        Wait();
        m_thread = std::thread([] { SDL_QuitSubSystem(SDL_INIT_AUDIO); });
    }
    void Wait()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};
CAudioRelease g_release;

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
    g_release.Wait();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        m_error = kInitFailed;
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        g_release.Begin();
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
    // The channel is taken for the stream before it plays: a sound that ends at once (on the audio
    // thread, before Mix_PlayChannel has returned) is reported like any other.
    int channel = TakeFreeChannel(stream);
    if (channel < 0) {
        Mix_AllocateChannels(Mix_AllocateChannels(-1) * 2);
        channel = TakeFreeChannel(stream);
    }
    if (channel >= 0 && Mix_PlayChannel(channel, chunk, 0) == channel)
        return true;
    std::lock_guard<std::mutex> lock(m_lock);
    if (channel >= 0)
        m_channels.erase(channel);
    m_error = kPlayFailed;
    return false;
}

int CSoundSdl::TakeFreeChannel(uint32_t stream)
{
    // Asked before m_lock is taken: the mixer's calls wait for its audio lock, under which the
    // channel-finished call-back takes m_lock. Only Play starts channels, on one thread.
    const int count = Mix_AllocateChannels(-1);
    std::vector<bool> playing(static_cast<size_t>(std::max(count, 0)));
    for (int channel = 0; channel < count; ++channel)
        playing[static_cast<size_t>(channel)] = Mix_Playing(channel) != 0;
    std::lock_guard<std::mutex> lock(m_lock);
    for (int channel = 0; channel < count; ++channel) {
        if (!playing[static_cast<size_t>(channel)] && m_channels.count(channel) == 0) {
            m_channels[channel] = stream;
            return channel;
        }
    }
    return -1;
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
