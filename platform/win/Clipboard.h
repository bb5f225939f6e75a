// The clipboard: texts for the system's clipboard, in GBK (CF_TEXT) or UTF-16 (CF_UNICODETEXT).
#pragma once

// Stands in for the system's clipboard calls and the movable memory blocks they trade in. The
// texts go through Qt's clipboard, so other programs see them (on X, the clipboard selection).
// As on the system: open the clipboard, empty it to own it, hand it a block made with
// GlobalAlloc (the clipboard takes the block), close it; a block read with GetClipboardData
// belongs to the clipboard and lasts until it is closed. UI thread only, except the Global*
// calls, which work on any thread.

#include "WinDefs.h"

#include <cstddef>

struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;
using HANDLE = void*;

constexpr UINT GMEM_FIXED = 0x0, GMEM_MOVEABLE = 0x2, GMEM_ZEROINIT = 0x40, GHND = 0x42;
constexpr UINT CF_TEXT = 1, CF_UNICODETEXT = 13;

HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);  // null when freed

// FALSE while another window holds it open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The block's text up to its first NUL becomes the clipboard's; the clipboard frees the block.
// Null for another format, or when the clipboard is not open.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The clipboard's text as a block (NUL-terminated), or null when it holds no text.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
