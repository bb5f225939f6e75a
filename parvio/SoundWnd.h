// The table window's hidden sound window: owns the sound engine and brings stream ends to it.
#pragma once

#include <memory>
#include <string>

#include "TableMessages.h"
#include "platform/sound/SoundBackend.h"
#include "platform/sound/SoundEngine.h"
#include "platform/win/Wnd.h"

// Thread contract: UI thread only, except the backend's end sink, which posts WM_SOUND_NOTIFY
// (code 1) here from the sound thread.
class CSoundWnd : public CWnd {
public:
    // root: the folder sound names are taken from (the game folder).
    CSoundWnd(std::unique_ptr<ISoundBackend> backend, const std::string& root);
    ~CSoundWnd() override;

    // A hidden 50 x 30 child of the parent at (0, 0).
    BOOL Create(CWnd* parent, UINT id);
    // Opens the device; false when there is none (then every play request fails and logs).
    bool StartDevice();
    CSoundEngine& Engine() { return m_engine; }
    ISoundBackend* Backend() { return m_backend.get(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::unique_ptr<ISoundBackend> m_backend;
    CSoundEngine m_engine;
};

// The start of the programs' backend on a thread of its own while the program starts (SDL2_mixer
// from libhall_soundsdl.so, its device opened), made in main once the environment is set (SDL
// reads it), before the application object; MakeProgramSoundBackend takes its result, and the
// object's end waits for it. One at a time; main's thread only.
class CSoundStart {
public:
    CSoundStart();
    ~CSoundStart();
    CSoundStart(const CSoundStart&) = delete;
    CSoundStart& operator=(const CSoundStart&) = delete;
};

// The backend of the programs: SDL2_mixer with its device open, or the null backend when no
// device opens (the SDL module's failure to load is logged). The start a CSoundStart began, or
// one made now.
std::unique_ptr<ISoundBackend> MakeProgramSoundBackend();
