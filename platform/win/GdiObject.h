// The base of the drawing-object classes: owns one handle and deletes it.
#pragma once

// Stands in for the class library's GDI object class. Used on one thread at a time.

#include "GdiHandles.h"

#include <mutex>

class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ object);  // takes ownership
    HGDIOBJ Detach();
    BOOL DeleteObject();

    HGDIOBJ m_hObject = nullptr;

protected:
    friend BOOL DeleteObject(HGDIOBJ object);
    // The wrapper FromHandle hands out for a handle nobody owns: it never deletes it.
    template <class T, class H> static T* FromHandleOf(H handle)
    {
        if (!handle)
            return nullptr;
        // Stock objects are shared by every thread.
        std::lock_guard<std::mutex> lock(WrapperLock());
        if (handle->owner)
            return static_cast<T*>(handle->owner);
        if (!handle->temporary) {
            auto wrapper = std::make_unique<T>();
            wrapper->m_hObject = handle;
            wrapper->m_temporary = true;
            handle->temporary = std::move(wrapper);
        }
        return static_cast<T*>(handle->temporary.get());
    }

    static std::mutex& WrapperLock();

    bool m_temporary = false;
};
