// The game client's own drawing and text helpers.
#include "GameHelpers.h"

#include <cstdlib>
#include <cstring>

#include "platform/win/Bitmap.h"
#include "platform/win/DC.h"
#include "platform/win/Font.h"

// Draws bitmaps through memory device contexts and turns comma-separated text into fonts. Both
// drawing functions select the previous objects back before the contexts go, so no bitmap is left
// selected. Font creation relies on SplitByChar keeping empty pieces, since each setting is found
// by its position.
void DrawBitmapPart(CDC* target, int x, int y, int cx, int cy, HBITMAP bitmap, int srcX, int srcY, DWORD rop)
{
    CDC memory;
    memory.CreateCompatibleDC(target);
    HGDIOBJ old = memory.SelectObject(bitmap);
    target->BitBlt(x, y, cx, cy, &memory, srcX, srcY, rop);
    memory.SelectObject(old);
    memory.DeleteDC();
}

void DrawTransparentStretch(CDC* target, int x, int y, int cx, int cy, CDC* source, int srcX, int srcY, int srcCx,
                            int srcCy, COLORREF transparent)
{
    CDC image;
    CDC mask;
    image.CreateCompatibleDC(target);
    mask.CreateCompatibleDC(target);
    CBitmap imageBitmap;
    CBitmap maskBitmap;
    imageBitmap.CreateCompatibleBitmap(target, cx, cy);
    maskBitmap.CreateBitmap(cx, cy, 1, 1, nullptr);
    CBitmap* oldImage = image.SelectObject(&imageBitmap);
    CBitmap* oldMask = mask.SelectObject(&maskBitmap);
    // Because 0 is also the value of black, black cannot be asked for directly. The pixel read is
    // the source's own corner, not the one at (srcX, srcY).
    if (transparent == 0)
        transparent = source->GetPixel(0, 0);
    if (cx == srcCx && cy == srcCy)
        image.BitBlt(0, 0, cx, cy, source, srcX, srcY, SRCCOPY);
    else
        image.StretchBlt(0, 0, cx, cy, source, srcX, srcY, srcCx, srcCy, SRCCOPY);
    // Copying colour to monochrome turns pixels equal to the background colour into 1 and all
    // others into 0, so the mask is 1 where the image is transparent.
    image.SetBkColor(transparent);
    mask.BitBlt(0, 0, cx, cy, &image, 0, 0, SRCCOPY);
    // Going back to colour, mask 1 becomes the background colour and 0 the text colour. Black and
    // white here make the AND blacken the transparent pixels and keep the rest.
    image.SetBkColor(RGB(0, 0, 0));
    image.SetTextColor(RGB(255, 255, 255));
    image.BitBlt(0, 0, cx, cy, &mask, 0, 0, SRCAND);
    // With the colours reversed, the AND keeps the target under transparent pixels and blackens it
    // elsewhere; the OR then adds the image. A transparent pixel ends as T | 0 = T, an opaque one
    // as 0 | I = I.
    const COLORREF oldBk = target->SetBkColor(RGB(255, 255, 255));
    const COLORREF oldText = target->SetTextColor(RGB(0, 0, 0));
    target->BitBlt(x, y, cx, cy, &mask, 0, 0, SRCAND);
    target->BitBlt(x, y, cx, cy, &image, 0, 0, SRCPAINT);
    target->SetBkColor(oldBk);
    target->SetTextColor(oldText);
    // A bitmap cannot be deleted while selected, and the bitmaps are destroyed before the
    // contexts, being declared after them.
    image.SelectObject(oldImage);
    mask.SelectObject(oldMask);
}

int SplitByChar(const std::string& text, char separator, std::vector<std::string>* pieces)
{
    pieces->clear();
    if (text.empty())
        return 0;
    std::string piece;
    // The added separator flushes the last piece: "a,,b" is read as "a,,b," and gives "a", "" and
    // "b".
    for (char c : text + separator) {
        if (c == separator) {
            pieces->push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    return static_cast<int>(pieces->size());
}

HFONT CreateFontFromSpec(const std::string& spec)
{
    std::vector<std::string> pieces;
    if (SplitByChar(spec, ',', &pieces) < 3)
        return nullptr;
    LOGFONT font;
    std::memset(&font, 0, sizeof font);
    // At most 31 bytes are copied into the zeroed structure, so the name stays terminated.
    std::strncpy(font.lfFaceName, pieces[0].c_str(), 31);
    font.lfHeight = std::atoi(pieces[1].c_str());
    // Only 1 means bold: "宋体,15,1" gives height 15 and weight 700, any other number weight 100.
    font.lfWeight = std::atoi(pieces[2].c_str()) == 1 ? 700 : 100;
    font.lfCharSet = 134;
    if (pieces.size() > 3)
        font.lfUnderline = std::atoi(pieces[3].c_str()) == 1;
    if (pieces.size() > 4)
        font.lfItalic = std::atoi(pieces[4].c_str()) == 1;
    CFont maker;
    if (!maker.CreateFontIndirect(&font))
        return nullptr;
    // Detach keeps the local CFont from deleting the font on return; from here the caller owns it.
    return static_cast<HFONT>(maker.Detach());
}
