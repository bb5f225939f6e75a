// A picture control that shows a GIF and plays its frames with the delays stored in the file.
#include "GifStatic.h"

#include "platform/win/DC.h"

namespace {

// A frame that asks for no delay (or 1/100 s) shows for 1/10 s, as web browsers do: a zero
// interval would step the frames without pause.
constexpr int kShortestDelay = 10;

}  // namespace

bool CGifStatic::Load(const char* path, int* width, int* height)
{
    // The timer must be off before the frames go, since each tick shows one of them.
    Stop();
    m_frames.clear();
    for (ImageFrame& frame : LoadImageFrames(path)) {
        auto picture = std::make_unique<CImage>();
        // AlphaBlend expects colours already multiplied by their alpha: a red of 255 at alpha 128
        // is stored as 128.
        picture->Attach(CreateBitmapFromImage(frame.picture.convertToFormat(QImage::Format_ARGB32_Premultiplied), 32),
                        true);
        m_frames.push_back({std::move(picture), frame.delay});
    }
    m_activeFrame = 0;
    m_currentFrame = 0;
    if (m_frames.empty())
        return false;
    // The first frame gives the size. Either pointer may be null, and on failure neither value is
    // written.
    if (width)
        *width = m_frames[0].picture->GetWidth();
    if (height)
        *height = m_frames[0].picture->GetHeight();
    return true;
}

void CGifStatic::Start()
{
    if (m_running || m_frames.empty())
        return;
    ShowFrame(0);
    // The remainder keeps a single-frame picture at index 0 (1 % 1), while five frames go on with
    // 1.
    m_currentFrame = 1 % static_cast<int>(m_frames.size());
    m_running = 1;
}

void CGifStatic::Stop()
{
    if (!m_running)
        return;
    KillTimer(kFrameTimer);
    m_running = 0;
}

void CGifStatic::ShowFrame(int frame)
{
    m_activeFrame = frame;
    const int delay = m_frames[static_cast<size_t>(frame)].delay;
    // Hundredths of a second become milliseconds: a delay of 7 waits 70 ms, a delay of 0 or 1
    // waits 100 ms.
    SetTimer(kFrameTimer, static_cast<UINT>(delay <= 1 ? kShortestDelay * 10 : delay * 10));
    Invalidate(FALSE);
}

void CGifStatic::OnTimer()
{
    // Each timer serves one frame only; ShowFrame sets a new one, because the next frame may have
    // another delay.
    KillTimer(kFrameTimer);
    if (m_frames.empty())
        return;
    ShowFrame(m_currentFrame);
    m_currentFrame = (m_currentFrame + 1) % static_cast<int>(m_frames.size());
}

void CGifStatic::PreSubclassWindow()
{
    // The control type is a number in the low style bits, not a set of flags, so the old one is
    // cleared before owner-draw is set; that style is what brings DrawItem into play.
    ModifyStyle(SS_TYPEMASK, SS_OWNERDRAW | SS_NOTIFY);
}

LRESULT CGifStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return TRUE;
    case WM_TIMER:
        if (wParam == kFrameTimer) {
            OnTimer();
            return 0;
        }
        break;
    case WM_DESTROY:
        // The timer is stopped while the window handle still exists.
        Stop();
        break;
    default:
        break;
    }
    return CStatic::WindowProc(message, wParam, lParam);
}

void CGifStatic::DrawItem(DRAWITEMSTRUCT* item)
{
    if (m_frames.empty() || !item->hDC)
        return;
    CRect area(item->rcItem);
    if (m_border) {
        item->hDC->FillSolidRect(&area, m_background);
        // A border of 3 in a control of 100 by 80 leaves 94 by 74 for the picture.
        area.DeflateRect(m_borderWidth, m_borderWidth);
    }
    const CImage& picture = *m_frames[static_cast<size_t>(m_activeFrame)].picture;
    picture.AlphaBlend(item->hDC, area.left, area.top, area.Width(), area.Height(), 0, 0, picture.GetWidth(),
                       picture.GetHeight());
}
