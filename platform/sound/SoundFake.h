// A backend for tests: streams are records, ends come when the test says so.
#pragma once

#include "SoundBackend.h"

#include <map>
#include <mutex>
#include <set>
#include <vector>

// Safe from any thread (m_lock). Create fails for paths that do not exist on disk, or once after
// FailNextCreate; Play fails once after FailNextPlay. End runs the sink on the calling thread.
class CSoundFake : public ISoundBackend {
public:
    bool Start() override;
    void Shutdown() override;
    uint32_t Create(const std::string& path) override;
    bool Play(uint32_t stream) override;
    bool Free(uint32_t stream) override;
    int LastError() override;
    void SetEndSink(EndSink sink) override;

    void FailNextCreate();
    void FailNextPlay();
    // The stream reached its end: the sink hears of it.
    void End(uint32_t stream);
    // The files started, in order.
    std::vector<std::string> Played();
    // The streams made and not freed.
    std::set<uint32_t> Live();
    // The live stream playing the file, or 0.
    uint32_t StreamOf(const std::string& path);

private:
    std::mutex m_lock;
    EndSink m_sink;
    uint32_t m_next = 0;
    std::map<uint32_t, std::string> m_streams;
    std::vector<std::string> m_played;
    bool m_failCreate = false;
    bool m_failPlay = false;
    int m_error = 0;
};
