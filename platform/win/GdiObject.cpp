// The base of the drawing-object classes: owns one handle and deletes it.
#include "GdiObject.h"

#include "Font.h"

#include <mutex>

// A handle's record and the CGdiObject holding it point at each other, through owner and
// m_hObject, so that whichever goes first can clear the other's pointer. Attach makes the link,
// Detach breaks it, and the global DeleteObject does the freeing. Stock objects stay outside this:
// they're made on first request, shared and never freed.
GdiObjectData::GdiObjectData() = default;
GdiObjectData::~GdiObjectData() = default;

std::mutex& CGdiObject::WrapperLock()
{
    static std::mutex lock;
    return lock;
}

CGdiObject::~CGdiObject()
{
    // A temporary wrapper belongs to the record it wraps, so deleting the handle from here would
    // free that record a second time.
    if (!m_temporary)
        DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ object)
{
    if (!object || m_hObject)
        return FALSE;
    m_hObject = object;
    // A stock object is shared, so it gets no owner; a record that already has one keeps it.
    if (!object->stock && !object->owner)
        object->owner = this;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ object = m_hObject;
    if (object && object->owner == this)
        object->owner = nullptr;
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    HGDIOBJ object = Detach();
    return ::DeleteObject(object);
}

BOOL DeleteObject(HGDIOBJ object)
{
    if (!object)
        return FALSE;
    if (object->stock)
        return TRUE;
    if (object->selectedCount > 0)
        return FALSE;
    // The owner must forget the handle before the record goes, or its destructor would delete it
    // again.
    if (object->owner)
        object->owner->m_hObject = nullptr;
    delete object;
    return TRUE;
}

HBITMAP CreateBitmapFromImage(QImage image, int bitsPerPixel)
{
    auto* bitmap = new HBITMAP__;
    bitmap->image = std::move(image);
    bitmap->bitsPerPixel = bitsPerPixel;
    return bitmap;
}

namespace {
template <class T> T* MakeStock()
{
    T* object = new T;
    object->stock = true;
    return object;
}

// The black brush and pen set no colour because a new record's colour is 0, which is black.
HGDIOBJ MakeStockObject(int index)
{
    switch (index) {
    case WHITE_BRUSH: {
        auto* b = MakeStock<HBRUSH__>();
        b->color = RGB(255, 255, 255);
        return b;
    }
    case BLACK_BRUSH:
        return MakeStock<HBRUSH__>();
    case NULL_BRUSH: {
        auto* b = MakeStock<HBRUSH__>();
        b->hollow = true;
        return b;
    }
    case WHITE_PEN: {
        auto* p = MakeStock<HPEN__>();
        p->color = RGB(255, 255, 255);
        return p;
    }
    case BLACK_PEN:
        return MakeStock<HPEN__>();
    case NULL_PEN: {
        auto* p = MakeStock<HPEN__>();
        p->style = PS_NULL;
        return p;
    }
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT: {
        auto* f = MakeStock<HFONT__>();
        // The default GUI font of a Chinese system: "宋体", 12 pixels.
        f->logFont.lfHeight = -12;
        f->logFont.lfWeight = index == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
        f->logFont.lfCharSet = GB2312_CHARSET;
        CFont::FillLogFontFace(&f->logFont, "宋体");
        // The Qt font is built last, since it reads the height, weight and face set above.
        f->font = CFont::MakeQFont(f->logFont);
        return f;
    }
    default:
        return nullptr;
    }
}
}  // namespace

HGDIOBJ GetStockObject(int index)
{
    static std::mutex lock;
    // Each slot is filled on its first request and kept, and the lock makes two threads asking at
    // once get the same object. An index in range that MakeStockObject doesn't know stays null.
    static HGDIOBJ objects[DEFAULT_GUI_FONT + 1] = {};
    if (index < 0 || index > DEFAULT_GUI_FONT)
        return nullptr;
    std::lock_guard<std::mutex> guard(lock);
    if (!objects[index])
        objects[index] = MakeStockObject(index);
    return objects[index];
}
