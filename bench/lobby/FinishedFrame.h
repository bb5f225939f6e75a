// A window's finished frame, against which a benchmark tells a frame a player sees whole from one
// mapped black, half drawn or still showing an older picture.
#pragma once

#include <QImage>
#include <QRect>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace bench {

// How many pixels may differ in a frame that matches: a text box's blinking caret.
constexpr int kCaretPixels = 48;

// A window's finished frame: what it shows once everything has come. A frame of a timed run is
// whole when it matches it pixel for pixel, but for the pixels left out: those that differed
// between the frames of two warm-up runs (each gives several, some time apart), with a margin (a
// clock, an animation, a text that changes from run to run) and the areas a figure leaves out,
// with a blinking caret's worth of slack (kCaretPixels).
class FinishedFrame {
public:
    bool Empty() const { return m_frame.isNull(); }
    QSize Size() const { return m_frame.size(); }
    // Whether warm-up runs are still to give it frames (two).
    bool Warming() const { return m_runs < 2; }
    // A warm-up run has given its frames.
    void EndRun() { ++m_runs; }

    // The first frame of the first warm-up run; each later one leaves out the pixels where it
    // differs from it.
    void Add(const QImage& shot)
    {
        const QImage frame = shot.convertToFormat(QImage::Format_RGB32);
        if (m_frame.isNull()) {
            m_frame = frame;
            m_out.assign(static_cast<size_t>(frame.width() * frame.height()), 0);
            return;
        }
        if (frame.size() != m_frame.size())
            return;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (Pixel(frame, x, y) != Pixel(m_frame, x, y))
                    LeaveOut(QRect(x - kAround, y - kAround, 2 * kAround + 1, 2 * kAround + 1));
    }

    void LeaveOut(const QRect& area)
    {
        const QRect inside = area & QRect(QPoint(0, 0), m_frame.size());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                m_out[Index(x, y)] = 1;
    }

    bool Matches(const QImage& shot) const
    {
        if (m_frame.isNull() || shot.size() != m_frame.size())
            return false;
        const QImage frame = shot.convertToFormat(QImage::Format_RGB32);
        int differing = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (!m_out[Index(x, y)] && Pixel(frame, x, y) != Pixel(m_frame, x, y) && ++differing > kCaretPixels)
                    return false;
        return true;
    }

    // The smallest rectangle holding the pixels where the shot differs from the frame (those left
    // out aside); empty when there are none, the whole frame when the sizes differ.
    QRect Mismatch(const QImage& shot) const
    {
        if (shot.size() != m_frame.size())
            return QRect(QPoint(0, 0), m_frame.size());
        const QImage frame = shot.convertToFormat(QImage::Format_RGB32);
        QRect found;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (!m_out[Index(x, y)] && Pixel(frame, x, y) != Pixel(m_frame, x, y))
                    found |= QRect(x, y, 1, 1);
        return found;
    }

    // The finished frame's pixel (RGB, no alpha).
    QRgb FramePixel(int x, int y) const { return Pixel(m_frame, x, y); }

    // The share of the frame left out.
    double LeftOut() const
    {
        return m_out.empty()
            ? 0
            : static_cast<double>(std::count(m_out.begin(), m_out.end(), 1)) / static_cast<double>(m_out.size());
    }

private:
    // How far around a pixel that differed is left out too: the rest of a text that changes (a
    // clock's seconds read 6 in one warm-up and 7 in the other: the glyphs of 29 cover more).
    static constexpr int kAround = 16;

    static QRgb Pixel(const QImage& image, int x, int y)
    {
        return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] & 0xFFFFFF;
    }
    size_t Index(int x, int y) const { return static_cast<size_t>(y * m_frame.width() + x); }

    QImage m_frame;
    std::vector<uint8_t> m_out;  // 1: left out
    int m_runs = 0;
};

// The pixels that differ between two pictures; all of them when their sizes differ.
inline int Differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

// A window painted all over: more than one colour, and no more than a trace of the black a window
// shows where it has not been painted yet (every third pixel of every third row looked at).
inline bool PaintedAllOver(const QImage& grabbed)
{
    if (grabbed.isNull())
        return false;
    const QImage shot = grabbed.convertToFormat(QImage::Format_RGB32);
    const QRgb first = shot.pixel(0, 0);
    int black = 0, all = 0;
    bool colours = false;
    for (int y = 0; y < shot.height(); y += 3) {
        const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); x += 3) {
            black += qRed(row[x]) < 8 && qGreen(row[x]) < 8 && qBlue(row[x]) < 8;
            colours = colours || row[x] != first;
            ++all;
        }
    }
    return colours && black * 100 < all;
}

}  // namespace bench
