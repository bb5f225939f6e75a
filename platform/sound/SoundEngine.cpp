// The sound engine: single sounds, loops and play lists over a backend, with their channel maps.
#include "SoundEngine.h"

#include <vector>

#include "Random.h"
#include "foundation/base/Log.h"
#include "foundation/util/PathUtil.h"

// Turns sound names into backend streams and keeps, for a loop or list stream, what to play when
// it ends. m_modes gives such a stream's mode and so the one other map that holds its file or
// remaining files; a single sound is in none of them. An end notice reaches OnSoundNotify, which
// copies that entry, frees the old stream and starts what follows under a new handle. The lock
// must stay recursive, because these steps call public methods while holding it.
CSoundEngine::CSoundEngine(ISoundBackend* backend, const std::string& root)
    : m_backend(backend), m_root(FullPath(root.empty() || root.back() == '/' ? root : root + "/"))
{}

std::string CSoundEngine::ResolveInRoot(const std::string& file) const
{
    if (file.empty())
        return std::string();
    const std::string full = FullPath(file.front() == '/' ? file : m_root + file);
    // The root's closing slash makes this a whole-folder match: with root /data/snd/, the path
    // /data/snd2/a.wav fails at the tenth character. The root itself names no file and is refused
    // too.
    if (full.compare(0, m_root.size(), m_root) != 0 || full.size() == m_root.size())
        return std::string();
    return ExistingPath(full);
}

std::map<uint32_t, std::list<std::string>>* CSoundEngine::ListMap(int mode)
{
    switch (mode) {
    case 3:
        return &m_lists3;
    case 4:
        return &m_lists4;
    case 5:
        return &m_lists5;
    default:
        return nullptr;
    }
}

// Clears the maps only; freeing the stream is left to the caller. The mode is read before its
// entry goes, since it selects the other map.
void CSoundEngine::Forget(uint32_t stream)
{
    auto found = m_modes.find(stream);
    if (found == m_modes.end())
        return;
    if (found->second == 2)
        m_loops.erase(stream);
    else if (auto* lists = ListMap(found->second))
        lists->erase(stream);
    m_modes.erase(found);
}

uint32_t CSoundEngine::PlaySingleSound(const std::string& file, int mode)
{
    if (file.empty())
        return 0;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const std::string path = ResolveInRoot(file);
    const uint32_t stream = path.empty() ? 0 : m_backend->Create(path);
    if (!stream) {
        LogFormat(LOG_ERROR, "CMainDlg::PlaySingleSound stream create file failed! errcode = %d",
                  path.empty() ? -1 : m_backend->LastError());
        return 0;
    }
    // Recorded before Play so that the failure path can undo it with Forget. The name is kept, not
    // the path, so each round resolves it again.
    if (mode == 2) {
        m_loops[stream] = file;
        m_modes[stream] = 2;
    }
    if (!m_backend->Play(stream)) {
        m_backend->Free(stream);
        Forget(stream);
        return 0;
    }
    return stream;
}

// The list comes by value because the copy, once advanced, is what gets stored for the next round.
// From a, b, c, mode 3 plays a and keeps b, c; mode 4 plays a and keeps b, c, a; mode 5 keeps all
// three.
uint32_t CSoundEngine::PlayNextInList(std::list<std::string> files, int mode)
{
    if (files.empty())
        return 0;
    std::string file;
    switch (mode) {
    case 3:
        file = files.front();
        files.pop_front();
        break;
    case 4:
        file = files.front();
        files.splice(files.end(), files, files.begin());
        break;
    case 5: {
        CRandom random;
        auto chosen = files.begin();
        std::advance(chosen, random.Next(static_cast<int>(files.size())));
        file = *chosen;
        break;
    }
    default:
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const std::string path = ResolveInRoot(file);
    const uint32_t stream = path.empty() ? 0 : m_backend->Create(path);
    if (!stream)
        return 0;
    (*ListMap(mode))[stream] = std::move(files);
    m_modes[stream] = mode;
    if (!m_backend->Play(stream)) {
        m_backend->Free(stream);
        Forget(stream);
        return 0;
    }
    return stream;
}

bool CSoundEngine::StopSound(uint32_t stream)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Forget(stream);
    return m_backend->Free(stream);
}

void CSoundEngine::StopLoopSounds()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A copy, because StopSound erases from m_loops and would invalidate the iterator of a walk
    // over the map itself.
    const std::map<uint32_t, std::string> loops = m_loops;
    for (const auto& entry : loops)
        StopSound(entry.first);
}

void CSoundEngine::StopAllSounds()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    for (int mode : {3, 4, 5}) {
        const std::map<uint32_t, std::list<std::string>> lists = *ListMap(mode);
        for (const auto& entry : lists)
            StopSound(entry.first);
    }
}

void CSoundEngine::OnSoundNotify(int code, uint32_t stream)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (code == 8) {
        StopSound(stream);
        return;
    }
    if (code != 1)
        return;
    auto found = m_modes.find(stream);
    if (found == m_modes.end()) {
        StopSound(stream);  // a single sound ended: its stream is freed
        return;
    }
    const int mode = found->second;
    if (mode == 2) {
        // Copied out before StopSound, which erases the entry holding the name.
        const std::string file = m_loops.count(stream) ? m_loops[stream] : std::string();
        StopSound(stream);
        PlaySingleSound(file, 2);
        return;
    }
    auto* lists = ListMap(mode);
    const std::list<std::string> rest = lists && lists->count(stream) ? (*lists)[stream] : std::list<std::string>();
    StopSound(stream);
    PlayNextInList(rest, mode);
}

int CSoundEngine::ModeOf(uint32_t stream)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto found = m_modes.find(stream);
    return found == m_modes.end() ? 0 : found->second;
}

// A loop or list stream counts twice, in m_modes and in its own map, so one of each gives 4.
size_t CSoundEngine::RememberedCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_modes.size() + m_loops.size() + m_lists3.size() + m_lists4.size() + m_lists5.size();
}
