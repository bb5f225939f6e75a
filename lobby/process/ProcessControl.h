// One end of the link to a child program: a hidden window that sends and receives command packets.
#pragma once

#include "lobby/process/ProcessInterfaces.h"
#include "lobby/process/ReceiveQueue.h"
#include "platform/ipc/copydata/CopyDataLink.h"
#include "platform/win/Wnd.h"

// A packet goes to a window of this process by SendMessage(WM_COPYDATA) and to a window of
// another process through its copy-data link (CopyDataLink.h); either way it arrives here as
// WM_COPYDATA. Immediate packets reach the sink at once, asynchronous ones through the queue
// and a posted WM_USER+100. Used on the UI thread only.
class CProcessControl : public CWnd, public IProcessControl {
public:
    static constexpr UINT kControlId = 100;

    CProcessControl() = default;
    ~CProcessControl() override;

    // IUnknownEx
    void Release() override;
    void* QueryInterface(const GUID* id, DWORD version) override;
    // IProcessControl
    HWND GetControlWindow() override { return m_hWnd; }
    bool SetSink(IUnknownEx* sink) override;
    bool Create() override;
    bool Close() override;
    bool SendData(HWND target, WORD mainId, WORD subId, const void* data, WORD size) override;
    bool SendCommand(HWND target, WORD mainId, WORD subId) override;
    bool SendDataImmediate(HWND target, WORD mainId, WORD subId, const void* data, WORD size) override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool SendPacket(HWND target, uintptr_t kind, WORD mainId, WORD subId, const void* data, WORD size);
    BOOL OnCopyData(HWND sender, const COPYDATASTRUCT* copy);
    LRESULT OnMessageAsynchronismData();

    CReceiveQueue m_queue;
    IProcessControlSink* m_sink = nullptr;
};
