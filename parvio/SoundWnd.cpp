// The table window's hidden sound window: owns the sound engine and brings stream ends to it.
#include "SoundWnd.h"

#include "platform/sound/SoundNull.h"
#include "platform/sound/SoundSdl.h"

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
    auto sdl = std::make_unique<CSoundSdl>();
    if (sdl->Start())
        return sdl;
    return std::make_unique<CSoundNull>();
}
