// The network-signal picture: five glyph levels, refreshed every 10 seconds by a ping on a worker thread.
#pragma once

// The control is UI thread only. Each tick of timer 1000 starts a worker that pings the host
// and posts WM_USER+333 (wParam the level 0 to 4) to the control's handle, never touching the
// control itself, so a control destroyed meanwhile is safe. Workers still running at exit are
// joined then.

#include "ControlMessages.h"
#include "LevelCtrl.h"

#include <cstdint>
#include <functional>

class CSignalCtrl : public CLevelCtrl {
public:
    // One echo to the host: 1 when understood, *average the round trip in ms or -1.
    using PingFunction = std::function<int32_t(const std::string& host, int32_t* average)>;

    CSignalCtrl();
    ~CSignalCtrl() override;

    BOOL Create(CImage* strip, int glyphCount, const std::string& text, int spacing, int x, int y, int unused1,
                int unused2, CWnd* parent);
    // Pings the host every 10 seconds from now on.
    void StartPing(const std::string& host);
    // Stops pinging; level 0 shows at the next paint.
    void StopPing();
    // 0 to 4 becomes the text; other values are ignored. Shows at the next paint.
    void SetLevel(int level);

    // The level of a ping's outcome: no reply 0; below 50 ms 4, below 100 ms 3, below 200 ms 2,
    // else 1.
    static int LevelFromPing(int32_t understood, int32_t averageMs);
    // Tests replace the system's ping (an empty function restores it). UI thread only.
    static void SetPingFunction(PingFunction ping);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void Paint(CDC* dc) override;
    bool PaintsItsGround() const override { return true; }

private:
    static constexpr uintptr_t kTimer = 1000;

    void StartWorker();

    std::string m_host;
};
