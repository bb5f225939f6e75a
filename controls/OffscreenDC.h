// A memory drawing context with a bitmap of its own, for off-screen drawing, or over an image.
#pragma once

// Used on one thread at a time (the UI thread for the windows' drawing).

#include "platform/win/Bitmap.h"
#include "platform/win/DC.h"

class COffscreenDC : public CDC {
public:
    COffscreenDC() = default;
    COffscreenDC(CDC* reference, int width, int height);
    // Draws straight into the image (a window's back buffer), which it does not own.
    explicit COffscreenDC(QImage* image);
    ~COffscreenDC() override;

    // Makes the DC the first time, then (again on later calls) a new width x height bitmap
    // compatible with the reference, selected in place of the previous one.
    void Create(CDC* reference, int width, int height);

private:
    void ReleaseBitmap();

    CBitmap* m_bitmap = nullptr;
    bool m_ownsBitmap = false;
    CBitmap* m_oldBitmap = nullptr;  // selected before ours; put back on release
    bool m_created = false;
};
