// A backend for tests: streams are records, ends come when the test says so.
#include "SoundFake.h"

#include <sys/stat.h>

// Imitates an audio device with a map from handle to path, so nothing is decoded or heard. Create
// adds a record, Play notes its path in a history that outlasts the stream, and Free drops the
// record. End passes a handle to the sink but leaves the record, so the receiver still has to free
// it.
bool CSoundFake::Start()
{
    return true;
}

void CSoundFake::Shutdown()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_streams.clear();
}

uint32_t CSoundFake::Create(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_lock);
    struct stat info;
    // Either cause of failure clears the flag, so a missing file uses up a pending FailNextCreate.
    if (m_failCreate || stat(path.c_str(), &info) != 0) {
        m_failCreate = false;
        m_error = 2;  // file not found
        return 0;
    }
    // Counting up before use makes the first handle 1 and leaves 0 to mean failure.
    m_streams[++m_next] = path;
    return m_next;
}

bool CSoundFake::Play(uint32_t stream)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_streams.find(stream);
    if (found == m_streams.end() || m_failPlay) {
        m_failPlay = false;
        return false;
    }
    m_played.push_back(found->second);
    return true;
}

bool CSoundFake::Free(uint32_t stream)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_streams.erase(stream) == 1;
}

int CSoundFake::LastError()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_error;
}

void CSoundFake::SetEndSink(EndSink sink)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sink = std::move(sink);
}

void CSoundFake::FailNextCreate()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_failCreate = true;
}

void CSoundFake::FailNextPlay()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_failPlay = true;
}

void CSoundFake::End(uint32_t stream)
{
    // The sink is copied and called with the lock released: m_lock is not recursive, so a sink
    // that called Free under it would deadlock.
    EndSink sink;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        sink = m_sink;
    }
    if (sink)
        sink(stream);
}

std::vector<std::string> CSoundFake::Played()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_played;
}

std::set<uint32_t> CSoundFake::Live()
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::set<uint32_t> live;
    for (const auto& entry : m_streams)
        live.insert(entry.first);
    return live;
}

uint32_t CSoundFake::StreamOf(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Walks from the highest handle down, so the newest of several streams of one file is found.
    for (auto it = m_streams.rbegin(); it != m_streams.rend(); ++it)
        if (it->second == path)
            return it->first;
    return 0;
}
