// The skinned frame base of the table window: its border bitmaps and its size.
#pragma once

#include <string>

#include "platform/win/Bitmap.h"
#include "platform/win/Dialog.h"

// UI thread only. Loads the nine border pieces of a skin folder and sizes the window; the
// drawing of the frame builds on these.
class CSkinFrameDlg : public CDialog {
public:
    explicit CSkinFrameDlg(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}

    // "<folder>//a1.bmp" ... "<folder>//c3.bmp" and "<folder>//bg_m.bmp"; true only when all loaded.
    bool LoadSkin(const std::string& folder);
    // The window's size; its region follows.
    void SetFrameSize(int width, int height);

    // Border sizes from the edge pieces: left b1, right b3, top a2, bottom c2.
    int LeftEdge() const;
    int RightEdge() const;
    int TopEdge() const;
    int BottomEdge() const;
    // Height of the bottom-left corner piece c1.
    int BottomLeftHeight() const;

protected:
    enum Piece { A1, A2, A3, B1, B3, C1, C2, C3, BG_M, kPieces };
    CBitmap m_pieces[kPieces];
};
