// The skin fixture: a program folder with the default skin; pixel, key and hit-test helpers; a
// main frame.
#pragma once

#include "tools/fixtures/WinTestApp.h"
#include "tools/testkit/TempProgramFolder.h"
#include "platform/art/BmpFile.h"
#include "tools/skingen/DefaultSkin.h"

#include "controls/MainFrameDialog.h"
#include "foundation/base/SystemUtil.h"
#include "platform/draw/DrawingHelpers.h"

#include <QImage>
#include <QKeyEvent>
#include <filesystem>
#include <memory>

class SkinTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        ASSERT_TRUE(WriteDefaultSkin(m_folder.Path() + "resource/"));
        SetModulePath(m_folder.Path());
    }
    void TearDown() override { SetModulePath(""); }

    std::string Resource(const std::string& name) const { return m_folder.Path() + "resource/" + name; }
    void Remove(const std::string& name) const { std::filesystem::remove(Resource(name)); }
    // A plain piece of one colour; with key, its pixels are all 0xFF00FF.
    void WritePiece(const std::string& name, int width, int height, uint32_t rgb) const
    {
        ASSERT_TRUE(
            WriteBmp24(Resource(name), width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, rgb)));
    }
    // The colour of a pixel of a skin file, as COLORREF.
    COLORREF SkinPixel(const std::string& name, int x, int y) const
    {
        HBITMAP bitmap = LoadBitmapFile(Resource(name).c_str(), 0);
        EXPECT_NE(bitmap, nullptr) << name;
        if (!bitmap)
            return CLR_INVALID;
        COLORREF color = RgbToColor(bitmap->image.pixel(x, y));
        ::DeleteObject(bitmap);
        return color;
    }

    TempProgramFolder m_folder;
};

// What the window shows now, painted afresh.
inline QImage Snapshot(const CWnd& wnd)
{
    return wnd.GetWidget()->grab().toImage();
}
inline COLORREF PixelAt(const QImage& image, int x, int y)
{
    return RgbToColor(image.pixel(x, y));
}
// What the window answers WM_NCHITTEST for a point of its client area.
inline LRESULT HitTest(CWnd& wnd, int x, int y)
{
    CPoint point(x, y);
    wnd.ClientToScreen(&point);
    return wnd.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
}

// A key pressed and released on the widget, as the platform delivers it.
inline void PressKey(QWidget* widget, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// A strip of four cells of the given width, each of its own colour (0x00RRGGBB as COLORREF).
inline HBITMAP MakeStrip(int cellWidth, int height, const COLORREF (&cells)[4])
{
    QImage image(cellWidth * 4, height, QImage::Format_RGB32);
    for (int c = 0; c < 4; ++c)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < cellWidth; ++x)
                image.setPixel(c * cellWidth + x, y, ColorToRgb(cells[c]));
    return CreateBitmapFromImage(image, 24);
}

// The main window's frame base at the main window's size (1024 x 768), maximised on request.
class CTestMainFrame : public CMainFrameDialog {
public:
    CTestMainFrame() : CMainFrameDialog(0, nullptr) {}
    BOOL OnInitDialog() override
    {
        CSkinDialog::OnInitDialog();
        if (LoadSkin(0))
            SetFrameSize(1024, 768);
        return TRUE;
    }
};
