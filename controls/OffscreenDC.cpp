// A memory drawing context with a bitmap of its own, for off-screen drawing.
#include "OffscreenDC.h"

COffscreenDC::COffscreenDC(CDC* reference, int width, int height)
{
    Create(reference, width, height);
}

COffscreenDC::COffscreenDC(QImage* image)
{
    AttachImage(image);
}

COffscreenDC::~COffscreenDC()
{
    ReleaseBitmap();
    if (m_created)
        DeleteDC();
}

void COffscreenDC::ReleaseBitmap()
{
    if (!m_bitmap)
        return;
    // A selected bitmap cannot be deleted: the displaced one goes back in first.
    SelectObject(m_oldBitmap);
    if (m_ownsBitmap)
        delete m_bitmap;
    m_bitmap = nullptr;
    m_oldBitmap = nullptr;
    m_ownsBitmap = false;
}

void COffscreenDC::Create(CDC* reference, int width, int height)
{
    if (!m_created) {
        CreateCompatibleDC(reference);
        m_created = true;
    } else {
        ReleaseBitmap();
    }
    m_bitmap = new CBitmap;
    m_bitmap->CreateCompatibleBitmap(reference, width, height);
    m_oldBitmap = SelectObject(m_bitmap);
    m_ownsBitmap = true;
}
