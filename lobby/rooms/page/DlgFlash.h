// The room's loading window: the animated "loading" picture, alone on the screen.
#pragma once

// UI thread only. A borderless popup of the room that shows the picture at its own size, centred
// over the room, with the key colour RGB(236, 233, 216) left out, until the room has its tables.

#include "lobby/rooms/page/GifStatic.h"
#include "platform/win/Dialog.h"

class CDlgFlash : public CDialog {
public:
    enum { IDD = 188 };
    static constexpr int kPictureId = 1119;
    static constexpr COLORREF kKeyColour = RGB(236, 233, 216);

    explicit CDlgFlash(CWnd* parent);

    BOOL OnInitDialog() override;
    // Shown: the wait cursor and the animation; hidden: the arrow and no animation.
    void Show(bool show);
    CGifStatic& GetPicture() { return m_picture; }

private:
    CGifStatic m_picture;
};
