// The skinned frame base of the table window: its border bitmaps and its size.
#include "SkinFrameDlg.h"

#include "foundation/util/image/DrawingHelpers.h"

bool CSkinFrameDlg::LoadSkin(const std::string& folder)
{
    static const char* const kNames[kPieces] = {"a1", "a2", "a3", "b1", "b3", "c1", "c2", "c3", "bg_m"};
    bool all = true;
    for (int i = 0; i < kPieces; ++i) {
        m_pieces[i].DeleteObject();
        HBITMAP bitmap = LoadBitmapFile((folder + "//" + kNames[i] + ".bmp").c_str());
        if (bitmap)
            m_pieces[i].Attach(bitmap);
        all = all && bitmap;
    }
    return all;
}

void CSkinFrameDlg::SetFrameSize(int width, int height)
{
    MoveWindow(0, 0, width, height, TRUE);
    CenterWindow();
}

int CSkinFrameDlg::LeftEdge() const
{
    return GetBitmapSize(static_cast<HBITMAP>(m_pieces[B1].m_hObject)).cx;
}

int CSkinFrameDlg::RightEdge() const
{
    return GetBitmapSize(static_cast<HBITMAP>(m_pieces[B3].m_hObject)).cx;
}

int CSkinFrameDlg::TopEdge() const
{
    return GetBitmapSize(static_cast<HBITMAP>(m_pieces[A2].m_hObject)).cy;
}

int CSkinFrameDlg::BottomEdge() const
{
    return GetBitmapSize(static_cast<HBITMAP>(m_pieces[C2].m_hObject)).cy;
}

int CSkinFrameDlg::BottomLeftHeight() const
{
    return GetBitmapSize(static_cast<HBITMAP>(m_pieces[C1].m_hObject)).cy;
}
