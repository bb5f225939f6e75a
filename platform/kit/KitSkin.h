// The skin the kit's windows are framed with: the folder of its pieces and the frame painter.
#pragma once

// UI thread only.

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <string>

class QPainter;

// GBK folder ending in "/"; empty means the program folder's "resource/".
void SetKitSkinFolder(const std::string& folder);
// The folder in file-system form, ending in "/".
std::string KitSkinFolder();

// The eight frame pieces "a1.bmp" ... "c3.bmp" of the skin folder: corners, tiled edges, the
// caption band along the top edge; 0xFF00FF pixels of the corners are left out of the window.
class CKitFrame {
public:
    // False (and an empty frame) unless all eight pieces load.
    bool Load();
    bool IsLoaded() const { return m_loaded; }

    // The margins around the content area (zero without a frame).
    int Left() const;
    int Top() const;
    int Right() const;
    int Bottom() const;
    // The caption band of a window of the size: the top edge between the corners.
    QRect CaptionBand(int width) const;

    void Paint(QPainter& painter, int width, int height, const QString& title) const;
    // The window's shape: everything but the key-coloured pixels of the corners.
    QRegion Shape(int width, int height) const;

private:
    enum Piece { kA1, kA2, kA3, kB1, kB3, kC1, kC2, kC3, kPieceCount };
    QImage m_pieces[kPieceCount];
    bool m_loaded = false;
};
