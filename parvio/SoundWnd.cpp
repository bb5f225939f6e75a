// The table window's hidden sound window: owns the sound engine and brings stream ends to it.
#include "SoundWnd.h"

#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "platform/sound/SoundNull.h"
#include "platform/sound/SoundSdlModule.h"

#include <filesystem>
#include <future>

namespace {

// A started backend, or null with why the module did not load (empty when it loaded and found no
// device).
struct StartedBackend {
    std::unique_ptr<ISoundBackend> backend;
    std::string loadError;
};

// The module is looked for where the dynamic linker looks for the program's libraries: beside it,
// in the folder above (the game client's, in the game folder), then along the library path.
StartedBackend StartSdlBackend()
{
    StartedBackend started;
    const std::string folder = GetModulePath();
    std::string path = kSoundSdlModule;
    for (const std::string& place : {folder + kSoundSdlModule, folder + "../" + kSoundSdlModule})
        if (std::filesystem::exists(place)) {
            path = place;
            break;
        }
    std::unique_ptr<ISoundBackend> sdl = LoadSdlSoundBackend(path, &started.loadError);
    if (sdl && sdl->Start())
        started.backend = std::move(sdl);
    return started;
}

std::future<StartedBackend>* g_start = nullptr;  // while a CSoundStart runs one

}  // namespace

CSoundStart::CSoundStart()
{
    if (!g_start)
        g_start = new std::future<StartedBackend>(std::async(std::launch::async, StartSdlBackend));
}

CSoundStart::~CSoundStart()
{
    delete g_start;  // waits for the start when nobody took it
    g_start = nullptr;
}

CSoundWnd::CSoundWnd(std::unique_ptr<ISoundBackend> backend, const std::string& root)
    : m_backend(std::move(backend)), m_engine(m_backend.get(), root)
{}

CSoundWnd::~CSoundWnd()
{
    m_backend->SetEndSink(nullptr);
    m_backend->Shutdown();
    DestroyWindow();
}

BOOL CSoundWnd::Create(CWnd* parent, UINT id)
{
    if (!CWnd::Create(nullptr, "", WS_CHILD | WS_TABSTOP, CRect(0, 0, 50, 30), parent, id))
        return FALSE;
    const HWND hwnd = m_hWnd;
    m_backend->SetEndSink([hwnd](uint32_t stream) { ::PostMessage(hwnd, WM_SOUND_NOTIFY, 1, stream); });
    return TRUE;
}

bool CSoundWnd::StartDevice()
{
    return m_backend->Start();
}

LRESULT CSoundWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SOUND_NOTIFY) {
        m_engine.OnSoundNotify(static_cast<int>(wParam), static_cast<uint32_t>(lParam));
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

std::unique_ptr<ISoundBackend> MakeProgramSoundBackend()
{
    StartedBackend started = g_start && g_start->valid() ? g_start->get() : StartSdlBackend();
    if (started.backend)
        return std::move(started.backend);
    if (!started.loadError.empty())
        LogFormat(LOG_ERROR, "CSoundWnd: cannot load %s", started.loadError.c_str());
    return std::make_unique<CSoundNull>();
}
