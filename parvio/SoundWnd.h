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

// The backend of the programs: SDL2_mixer with its device open, or the null backend when no
// device opens.
std::unique_ptr<ISoundBackend> MakeProgramSoundBackend();
