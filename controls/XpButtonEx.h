// An owner-drawn button showing one cell of a four-state strip with per-pixel alpha.
#pragma once

// Reports a press to its parent by a posted WM_USER+1191 (wParam the id) before the click,
// and forwards its hover and leave messages. UI thread only.

#include "Button.h"
#include "ControlMessages.h"

#include <memory>

class CImage;

class CXpButtonEx : public CButton {
public:
    CXpButtonEx();
    ~CXpButtonEx() override;

    // Stores the id and makes a visible child button without text in an empty rectangle.
    BOOL Create(CWnd* parent, int id);
    // Loads the strip (premultiplied) and sizes the button to one cell, keeping its corner.
    // A file that does not load leaves the button blank at its previous cell size.
    void SetImage(const char* path);

    void DrawItem(DRAWITEMSTRUCT* item) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int GetState() const { return m_state; }

protected:
    void PreSubclassWindow() override;

private:
    void InvalidateParentArea();
    void DrawParentBackground(CDC* dc);

    int m_id = 0;
    std::unique_ptr<CImage> m_image;
    int m_tracking = 0;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_state = 0;
};
