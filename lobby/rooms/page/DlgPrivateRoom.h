// The room page's private-room page: an empty child dialog.
#pragma once

// UI thread only. The room page makes it when its window is made and keeps it as long as it
// lives; it has no controls and handles nothing of its own.

#include "platform/win/Dialog.h"

class CDlgPrivateRoom : public CDialog {
public:
    enum { IDD = 170 };

    CDlgPrivateRoom();
};
