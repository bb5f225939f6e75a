// The skinned frame base of the table window: border pieces, shape, drag, maximise and full screen.
#pragma once

#include <string>

#include "TableMessages.h"
#include "platform/win/Bitmap.h"
#include "platform/win/Dialog.h"
#include "platform/win/Rgn.h"

class CDlgFullScreen;
class CDlgHideFullScreen;

// UI thread only. The window has no system frame: nine bitmaps of the skin folder draw its border,
// the magenta pixels of the four corners are cut out of its shape, any point drags it, and a
// double-click maximises, restores or toggles full screen.
class CSkinFrameDlg : public CDialog {
public:
    explicit CSkinFrameDlg(UINT templateId, CWnd* parent = nullptr);
    ~CSkinFrameDlg() override;

    // "<folder>//a1.bmp" ... "<folder>//c3.bmp" and "<folder>//bg_m.bmp"; true only when all loaded.
    bool LoadSkin(const std::string& folder);
    // Records the normal size, builds the corner regions, hides the window and sizes it (from the
    // pieces when either value is 0), centred over its parent.
    void SetFrameSize(int width, int height);
    void EnableMaxSize(bool enable) { m_enableMax = enable; }
    void EnableNormalSize(bool enable) { m_enableNormal = enable; }
    // 0 or less: maximising means full screen; above 0: the work area.
    void SetMaxType(int type) { m_maxType = type; }
    int MaxType() const { return m_maxType; }
    bool IsFullScreen() const { return m_fullScreen; }
    // The moduleset.ini whose [windowsize] maxsize the caption double-click writes.
    void SetOptionsFile(const std::string& path) { m_optionsFile = path; }

    // Moves the window onto the full-screen host or back, then sends WM_FRAME_FULLSCREEN.
    virtual void ToggleFullScreen();
    // The host's rectangle: the screen's width, and its height less the task bar (the part of
    // the screen outside the work area); the whole screen when there is none.
    static CRect FullScreenHostRect(const CRect& screen, const CRect& workArea);

    // Border sizes from the edge pieces: left b1, right b3, top a2, bottom c2.
    int LeftEdge() const;
    int RightEdge() const;
    int TopEdge() const;
    int BottomEdge() const;
    // Height of the bottom-left corner piece c1.
    int BottomLeftHeight() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    enum Piece { A1, A2, A3, B1, B3, C1, C2, C3, BG_M, kPieces };
    CSize PieceSize(Piece piece) const;
    // Corners and edges; the middle is left to the panels and the game.
    void DrawFrame(CDC* dc);
    // The full-screen host dialogs (made by the table window's start-up).
    CDlgFullScreen* m_fullScreenHost = nullptr;
    CDlgHideFullScreen* m_hideFullScreen = nullptr;
    CBitmap m_pieces[kPieces];

private:
    void ApplyRegion();
    void OnLButtonDblClk(CPoint point);
    // Writes "maxsize" into [windowsize] of the options file.
    void WriteMaxSize(const char* value);

    CRgn m_cornerRgn[4];  // top-left, top-right, bottom-left, bottom-right: their magenta pixels
    bool m_haveCorners = false;
    int m_normalWidth = 0;
    int m_normalHeight = 0;
    bool m_enableMax = true;
    bool m_enableNormal = true;
    int m_maxType = 0;
    bool m_fullScreen = false;
    CWnd* m_oldParent = nullptr;
    std::string m_optionsFile;
};
