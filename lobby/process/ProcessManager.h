// Starts, watches and stops one child game program and carries its commands to the owner.
#pragma once

#include "lobby/process/ProcessInterfaces.h"
#include "platform/win/Wnd.h"

#include <cstdint>
#include <sys/types.h>

class CProcessControl;

// The periods of timer 100: waiting for the child's first word, longer for "Vava", and the watch
// once it is ready (milliseconds).
struct ProcessTimerPeriods {
    uint32_t startMs = 20000;
    uint32_t vavaStartMs = 60000;
    uint32_t watchMs = 10000;
};

// The child gets one end of a socket pair; "/Transmittal:<descriptor>" on its command line names
// it. Owned by a room; used on the UI thread only.
// Its base interface is the sink's first two slots (one IUnknownEx, so no ambiguity).
class CProcessManager : public CWnd, public IProcessControlSink {
public:
    static constexpr uintptr_t kWatchTimer = 100;
    static constexpr uint32_t kStopWaitMs = 1000;

    CProcessManager();
    ~CProcessManager() override;

    // IUnknownEx
    void Release() override;
    void* QueryInterface(const GUID* id, DWORD version) override;
    // IProcessControlSink
    bool OnProcessControlData(WORD mainId, WORD subId, const void* data, WORD size, HWND sender) override;

    bool SetSink(IUnknownEx* owner);
    // The path is a program path (GBK, "\" or "/", relative to the program folder; a trailing
    // ".exe" is dropped when only the file without it exists).
    bool StartProcess(const char* path);
    bool SendData(WORD mainId, WORD subId, const void* data, WORD size);
    bool StopProcess(bool notify);

    // Tests shorten the periods; every manager made afterwards uses them.
    static void SetTimerPeriods(const ProcessTimerPeriods& periods);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool IsChildRunning();
    void OnWatchTimer();
    // Forgets the child without stopping it; its exit is still collected.
    void ReleaseChild();

    pid_t m_pid = 0;  // the child's process, 0 when none
    IProcessManagerSink* m_sink = nullptr;  // the owner's
    HWND m_hWndChild = nullptr;  // the child's control window, once it said it is ready
    CProcessControl* m_pControl = nullptr;
    HWND m_link = nullptr;  // the link to the child's end of the socket pair
};
