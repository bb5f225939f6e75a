// The sound engine: single sounds, loops and play lists over a backend, with their channel maps.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>

#include "SoundBackend.h"

// Play modes: 0, 1 (and other values) once; 2 looped; 3 a list once in order; 4 a list in a
// cycle; 5 a list at random, for ever.
//
// Every operation takes m_lock (re-entrant: an end handling stops and plays again under it).
// The operations run on the UI thread; the backend's end sink only forwards the handle (the
// owner posts it to the UI thread, which calls OnSoundNotify with code 1), so the maps are never
// touched on the audio thread. File names resolve from the root folder and must stay inside it.
class CSoundEngine {
public:
    // The backend outlives the engine. root: the folder sound names are taken from.
    CSoundEngine(ISoundBackend* backend, const std::string& root);

    // The stream, or 0 when nothing plays (an empty name, a name outside the root, a file that
    // cannot be opened: the last two logged).
    uint32_t PlaySingleSound(const std::string& file, int mode);
    uint32_t PlayNextInList(std::list<std::string> files, int mode);
    // Forgets and frees the stream; true when the backend freed it.
    bool StopSound(uint32_t stream);
    // Stops the loops (mode 2).
    void StopLoopSounds();
    // Stops the lists (modes 3, 4 and 5); loops and single sounds play on.
    void StopAllSounds();
    // Code 1: the stream ended (next file of its loop or list); code 8: stop it. Others: nothing.
    void OnSoundNotify(int code, uint32_t stream);

    // For tests: whether the stream is remembered, and in which mode.
    int ModeOf(uint32_t stream);
    size_t RememberedCount();

private:
    // The file-system path of a sound name, or empty when it would leave the root.
    std::string ResolveInRoot(const std::string& file) const;
    std::map<uint32_t, std::list<std::string>>* ListMap(int mode);
    void Forget(uint32_t stream);

    ISoundBackend* const m_backend;
    const std::string m_root;  // full path, ending in "/"
    std::recursive_mutex m_lock;  // guards the maps
    std::map<uint32_t, int> m_modes;
    std::map<uint32_t, std::string> m_loops;
    std::map<uint32_t, std::list<std::string>> m_lists3;
    std::map<uint32_t, std::list<std::string>> m_lists4;
    std::map<uint32_t, std::list<std::string>> m_lists5;
};
