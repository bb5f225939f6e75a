// WM_COPYDATA between processes: one datagram socket per peer window, served on the UI thread.
#pragma once

// Stands in for sending WM_COPYDATA to a window of another process. The two processes share a
// connected SOCK_SEQPACKET socket pair (the parent hands one end to its child program). In each
// process the peer's window is named by a handle this layer makes for the link; it is never a
// window of this process, and IsCopyDataPeer stands for IsWindow on it. Every function is called
// on the UI thread only.
//
// Datagram on the socket: the kind (dwData) as a little-endian uint32, then the data bytes.

#include "platform/win/WinDefs.h"

#include <cstddef>

constexpr UINT WM_COPYDATA = 0x004A;

struct COPYDATASTRUCT {
    uintptr_t dwData;
    DWORD cbData;
    void* lpData;
};

// The largest data a datagram carries.
constexpr size_t kCopyDataMaxBytes = 64 * 1024;

// Takes the socket (connected, any flags): what arrives on it comes to receiver as
// WM_COPYDATA (wParam: the peer's handle, lParam: the COPYDATASTRUCT, valid during the call).
// Returns the peer's handle; null for a bad socket or receiver (the socket is then closed).
HWND AttachCopyDataLink(int fd, HWND receiver);
// True while the peer's end is open.
BOOL IsCopyDataPeer(HWND peer);
// Sends one datagram; TRUE when the peer is open and took it whole (waiting at most a second
// while its socket is full).
BOOL SendCopyData(HWND peer, const COPYDATASTRUCT* data);
// Closes the link; the peer sees its end closed.
void CloseCopyDataLink(HWND peer);
