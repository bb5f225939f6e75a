// A picture control that shows a GIF and plays its frames with the delays stored in the file.
#pragma once

// UI thread only. The frames are drawn stretched to the control (inset by the border width, on
// the background colour, when the border flag is set); timer 1 steps them.

#include <memory>
#include <vector>

#include "platform/win/Image.h"
#include "platform/win/Static.h"

class CGifStatic : public CStatic {
public:
    static constexpr uintptr_t kFrameTimer = 1;

    CGifStatic() = default;

    // Loads the picture (a GBK path) and gives its size; false, with no picture, when the file
    // does not hold one.
    bool Load(const char* path, int* width, int* height);
    // Plays the frames from the first; nothing while playing or without a picture.
    void Start();
    void Stop();
    bool IsRunning() const { return m_running != 0; }
    // The frame on show.
    int GetActiveFrame() const { return m_activeFrame; }
    int GetFrameCount() const { return static_cast<int>(m_frames.size()); }

    void DrawItem(DRAWITEMSTRUCT* item) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    COLORREF m_background = RGB(0, 0, 0);  // filled behind the picture when m_border is set
    int m_border = 0;
    int m_borderWidth = 0;

protected:
    void PreSubclassWindow() override;

private:
    void OnTimer();
    // Shows the frame for its delay.
    void ShowFrame(int frame);

    struct Frame {
        std::unique_ptr<CImage> picture;  // premultiplied
        int delay;  // hundredths of a second
    };
    std::vector<Frame> m_frames;
    int m_activeFrame = 0;
    int m_currentFrame = 0;  // the next frame to show
    int m_running = 0;
};
